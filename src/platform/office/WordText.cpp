// Texts as a word processor document holds them.
#include "platform/office/WordText.h"

#include <cstdint>

namespace kv {

namespace {

bool KeptControl(unsigned char AByte) { return AByte == '\t' || AByte == '\v' || AByte == '\r' || AByte == '\n'; }

// The length of the well-formed UTF-8 character at AText[AAt] that a
// document can hold, 0 when the byte there starts no such character.
size_t CharacterLength(std::string_view AText, size_t AAt) {
  const unsigned char c = static_cast<unsigned char>(AText[AAt]);
  if (c < 0x80) return 1;
  size_t length;
  uint32_t code;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  if (AAt + length > AText.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(AText[AAt + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates, code points past U+10FFFF and the two
  // noncharacters XML refuses.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

}  // namespace

bool IsWordDocumentText(std::string_view AText) {
  for (size_t i = 0; i < AText.size();) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    if (c < 0x20 && !KeptControl(c)) return false;
    const size_t length = CharacterLength(AText, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string WordDocumentText(std::string_view AText) {
  if (IsWordDocumentText(AText)) return std::string(AText);
  std::string out;
  out.reserve(AText.size() + 8);
  for (size_t i = 0; i < AText.size();) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    if (c < 0x20 && !KeptControl(c)) {
      ++i;
      continue;
    }
    const size_t length = CharacterLength(AText, i);
    if (length == 0) {
      // A character of three bytes that is refused as a whole (a surrogate
      // or a noncharacter) is one replacement; a broken sequence one per byte.
      size_t skip = 1;
      if (i + 3 <= AText.size() && (c == 0xED || c == 0xEF)) {
        const unsigned char b1 = static_cast<unsigned char>(AText[i + 1]);
        const unsigned char b2 = static_cast<unsigned char>(AText[i + 2]);
        if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 &&
            ((c == 0xED && b1 >= 0xA0) || (c == 0xEF && b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF))))
          skip = 3;
      }
      out += WordReplacementCharacter;
      i += skip;
      continue;
    }
    out.append(AText.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace kv
