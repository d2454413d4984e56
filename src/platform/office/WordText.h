// Texts as a word processor document holds them.
//
// A Word document stores its text as UTF-16 and uses some control
// characters as marks of its own (the cell end 7, field marks 19 to 21, the
// picture anchor 1, ...), and the OpenDocument package the office imports is
// XML, which cannot carry most control characters, U+FFFE or U+FFFF at all.
// `WordDocumentText` gives the text a cell or paragraph can hold: every
// character such a document can carry is kept, so that one odd character
// never costs its cell or its table.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The replacement character U+FFFD in UTF-8.
inline constexpr const char* WordReplacementCharacter = "\xEF\xBF\xBD";

// AText (UTF-8, or bytes that are meant to be) with:
// - each byte of an invalid UTF-8 sequence, each encoded surrogate
//   (U+D800 to U+DFFF) and the noncharacters U+FFFE and U+FFFF replaced by
//   U+FFFD;
// - the control characters below U+0020 dropped (NUL included), except the
//   tab, the line break "\v" and the paragraph ends "\r" and "\n";
// - everything else kept as it is.
std::string WordDocumentText(std::string_view AText);

// True when WordDocumentText would give AText back unchanged.
bool IsWordDocumentText(std::string_view AText);

}  // namespace kv
