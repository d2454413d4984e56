// Text order of the platform: AnsiCompareStr in the collation of the
// system language (pinyin for Chinese, the German and Swedish orders of
// letters with diacritics), distinct texts never equal, the locale taken
// from the environment or set, and code-point order without a collator.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Collation.h"
#include "platform/system/Exceptions.h"

namespace kv {
namespace {

// Restores the environment's language and the collation when a test ends.
class TCollationGuard {
 public:
  TCollationGuard() {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      FSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~TCollationGuard() {
    for (size_t i = 0; i < std::size(kNames); ++i)
      if (FSaved[i])
        setenv(kNames[i], FSaved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    SetCollationLocale("");
  }
  // Sets the three variables the locale is read from.
  static void Environment(const char* AAll, const char* ACollate, const char* ALang) {
    const char* values[] = {AAll, ACollate, ALang};
    for (size_t i = 0; i < std::size(kNames); ++i)
      if (values[i])
        setenv(kNames[i], values[i], 1);
      else
        unsetenv(kNames[i]);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  std::vector<std::optional<std::string>> FSaved;
};

std::vector<std::string> Sorted(std::vector<std::string> ATexts) {
  std::sort(ATexts.begin(), ATexts.end(),
            [](const std::string& A, const std::string& B) { return AnsiCompareStr(A, B) < 0; });
  return ATexts;
}

TEST(Collation, EachLanguageSortsInItsOwnOrder) {
  TCollationGuard guard;
  if (!CollatorAvailable()) GTEST_SKIP() << "built without a collator";
  struct TCase {
    const char* Locale;
    std::vector<std::string> Texts, Expected;
  } cases[] = {
      // Pinyin: bei, guang, shang, tian (by code point 上 comes first).
      {"zh", {"上海", "天津", "北京", "广州"}, {"北京", "广州", "上海", "天津"}},
      {"zh_CN", {"张三", "李四", "王五", "赵六"}, {"李四", "王五", "张三", "赵六"}},
      // Latin letters with and without diacritics, upper and lower case.
      {"de", {"Zebra", "Äpfel", "apfel", "Birne"}, {"apfel", "Äpfel", "Birne", "Zebra"}},
      {"sv", {"Öl", "Zebra", "Ark"}, {"Ark", "Zebra", "Öl"}},  // Ö after Z in Swedish
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Locale);
    SetCollationLocale(c.Locale);
    EXPECT_EQ(CollationLocale(), c.Locale);
    EXPECT_EQ(Sorted(c.Texts), c.Expected);
  }
}

TEST(Collation, DifferentTextsNeverCompareEqual) {
  TCollationGuard guard;
  SetCollationLocale("zh");
  // A zero-width space and a control character are ignorable to a
  // collation; a text with them is still another text, ordered the same
  // way each time.
  const std::pair<std::string, std::string> pairs[] = {
      {"北京", "北\u200B京"}, {"abc", "ab\x01" "c"}, {"a", "A"}, {"x", std::string("x\0", 2)}};
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(AnsiCompareStr(a, b), 0) << a;
    EXPECT_EQ(AnsiCompareStr(a, b), -AnsiCompareStr(b, a)) << a;
  }
  EXPECT_EQ(AnsiCompareStr("北京", "北京"), 0);
  EXPECT_EQ(AnsiCompareStr("", ""), 0);
  EXPECT_LT(AnsiCompareStr("", "a"), 0);
  // Bytes that are no UTF-8 are compared too, not taken as equal.
  EXPECT_NE(AnsiCompareStr("\xFF\xFE", "\xFF\xFD"), 0);
}

TEST(Collation, TheLocaleComesFromTheEnvironmentUnlessSet) {
  TCollationGuard guard;
  struct TCase {
    const char *All, *Collate, *Lang, *Expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
      {nullptr, "sv_SE.UTF-8", "de_DE.UTF-8", "sv_SE"},
      {"en_US.UTF-8@euro", "sv_SE.UTF-8", "de_DE.UTF-8", "en_US"},
      {"", "", "zh_TW.UTF-8", "zh_TW"},  // empty variables count as unset
      // No language at all: the system's own, Chinese.
      {nullptr, nullptr, nullptr, "zh"},
      {"C", nullptr, "de_DE.UTF-8", "zh"},
      {"POSIX", nullptr, nullptr, "zh"},
      {"C.UTF-8", nullptr, nullptr, "zh"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    TCollationGuard::Environment(c.All, c.Collate, c.Lang);
    SetCollationLocale("");
    EXPECT_EQ(CollationLocale(), c.Expected);
  }
  // A locale set wins over the environment.
  TCollationGuard::Environment(nullptr, nullptr, "de_DE.UTF-8");
  SetCollationLocale("zh");
  EXPECT_EQ(CollationLocale(), "zh");
  if (CollatorAvailable()) {
    EXPECT_LT(AnsiCompareStr("北京", "上海"), 0);
  }
}

TEST(Collation, LocaleNamesAreChecked) {
  TCollationGuard guard;
  for (const char* good : {"zh", "zh_CN", "zh-Hans-CN", "zh@collation=stroke", "de_DE"})
    EXPECT_TRUE(IsLocaleName(good)) << good;
  for (const char* bad : {"zh CN", "../etc", "zh.UTF-8", "zh\n"}) {
    EXPECT_FALSE(IsLocaleName(bad)) << bad;
    EXPECT_THROW(SetCollationLocale(bad), EConvertError) << bad;
  }
}

}  // namespace
}  // namespace kv
