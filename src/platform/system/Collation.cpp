// AnsiCompareStr over an ICU collator, with code-point order where none is
// available.
#include "platform/system/Collation.h"

#include <cstdlib>
#include <memory>

#include "platform/system/Exceptions.h"

#ifdef KV_HAVE_ICU
#include <unicode/ucol.h>
#endif

namespace kv {

namespace {

// The locale a language setting of the environment names: "zh_CN.UTF-8"
// gives "zh_CN"; "C", "POSIX" and nothing give "".
std::string EnvironmentLocale() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return "";
    return locale;
  }
  return "";
}

// The stand-in system's language where the environment names none.
constexpr const char* kSystemLanguage = "zh";

int CodePointCompare(std::string_view A, std::string_view B) {
  // UTF-8 byte order is code-point order.
  const int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct TCollation {
  std::string Set;     // what SetCollationLocale gave ("" : none)
  std::string Locale;  // the locale in use
  bool Opened = false;
#ifdef KV_HAVE_ICU
  struct TClose {
    void operator()(UCollator* ACollator) const { ucol_close(ACollator); }
  };
  std::unique_ptr<UCollator, TClose> Collator;
#endif

  void Open() {
    Opened = true;
    Locale = !Set.empty() ? Set : EnvironmentLocale();
    if (Locale.empty()) Locale = kSystemLanguage;
#ifdef KV_HAVE_ICU
    UErrorCode status = U_ZERO_ERROR;
    Collator.reset(ucol_open(Locale.c_str(), &status));
    if (U_FAILURE(status)) Collator.reset();
#endif
  }
};

TCollation& Collation() {
  static TCollation collation;
  if (!collation.Opened) collation.Open();
  return collation;
}

}  // namespace

int AnsiCompareStr(std::string_view AText1, std::string_view AText2) {
  if (AText1 == AText2) return 0;
#ifdef KV_HAVE_ICU
  constexpr size_t kLongest = 0x7FFFFFFF;  // ICU counts lengths in 32 bits
  UCollator* collator = Collation().Collator.get();
  if (collator && AText1.size() <= kLongest && AText2.size() <= kLongest) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(collator, AText1.data(), static_cast<int32_t>(AText1.size()), AText2.data(),
                         static_cast<int32_t>(AText2.size()), &status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  }
#endif
  return CodePointCompare(AText1, AText2);
}

bool IsLocaleName(std::string_view AName) {
  for (char c : AName)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '@' || c == '=' || c == ';'))
      return false;
  return true;
}

void SetCollationLocale(const std::string& ALocale) {
  if (!IsLocaleName(ALocale)) throw EConvertError("'" + ALocale + "' is not a valid locale name");
  TCollation& collation = Collation();
  collation.Set = ALocale;
  collation.Open();
}

std::string CollationLocale() { return Collation().Locale; }

bool CollatorAvailable() {
#ifdef KV_HAVE_ICU
  return Collation().Collator != nullptr;
#else
  return false;
#endif
}

}  // namespace kv
