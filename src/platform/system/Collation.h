// Text order of the class library stand-in: `AnsiCompareStr` compares two
// texts in the collation of the system's language, as the class library's
// locale-aware comparison did on its users' machines (Chinese texts in
// pinyin order under a Chinese system language, 北京 before 上海).
//
// The collation comes from ICU.  Its locale is a process setting: the one a
// host or a layout sets with `SetCollationLocale`, else the environment's
// (LC_ALL, LC_COLLATE, LANG, the first that is set); an environment without
// a language ("C", "POSIX" or nothing) gives the stand-in system's own
// language, Chinese ("zh"), the language of its default code page 936.
// Where no collator is available (a build without ICU, a locale ICU cannot
// open) texts compare by code point.  Texts that the collation counts as
// equal but that differ in their bytes are ordered by code point, so two
// different texts never compare equal (group values stay apart).
#pragma once

#include <string>
#include <string_view>

namespace kv {

// <0, 0 or >0 as AText1 sorts before, with or after AText2 (UTF-8).
int AnsiCompareStr(std::string_view AText1, std::string_view AText2);

// Whether AName has the form of a locale name: letters, digits, "_", "-"
// and "@=;" only.
bool IsLocaleName(std::string_view AName);
// Sets the collation locale ("zh", "zh_CN", "de", "en_US", ...; "" goes
// back to the environment's).  Raises EConvertError for a name that is no
// locale name.
void SetCollationLocale(const std::string& ALocale);
// The locale the comparison uses now ("zh" when the environment names
// none), and whether a collator stands behind it (false: code-point order).
std::string CollationLocale();
bool CollatorAvailable();

}  // namespace kv
