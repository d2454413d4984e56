// The output buffer of the HTML and XML writers.
#include "writers/textfamily/CodePageOutput.h"

#include <cstdio>

#include "platform/system/CodePage.h"
#include "platform/system/Streams.h"

namespace kv {

namespace {

// Builds a decimal numeric character reference: code point 8364 gives "&#8364;".
std::string CharRef(char32_t ACodePoint) { return "&#" + std::to_string(static_cast<uint32_t>(ACodePoint)) + ";"; }

// Builds a CSS escape: a backslash, uppercase hex digits, then a space that ends the escape so
// that a following hex digit is not read into it. Code point 0x2022 gives "\2022 ", which fits
// easily in 16 bytes.
std::string CssEscape(char32_t ACodePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "\\%X ", static_cast<unsigned>(ACodePoint));
  return text;
}

}  // namespace

TcxCodePageOutput::TcxCodePageOutput(TStream& AStream) : TcxCodePageOutput(AStream, SystemCodePage()) {}

TcxCodePageOutput::TcxCodePageOutput(TStream& AStream, int ACodePage) : FStream(AStream), FCodePage(ACodePage) {
  // Extra room beyond the piece size, because text keeps being appended past kPieceSize until
  // FlushIfFull runs between cells or rows.
  Text.reserve(kPieceSize + kPieceSize / 4);
}

void TcxCodePageOutput::Flush() {
  if (Text.empty()) return;
  // A UTF-8 target, or text that is all 7-bit, is written byte for byte without encoding.
  if (FCodePage == CP_UTF8 || IsSevenBit(Text)) {
    FStream.WriteBuffer(Text.data(), Text.size());
  } else {
    std::string bytes = EncodeText(Text, FCodePage, FUnmappable == umCssEscape ? CssEscape : CharRef);
    FStream.WriteBuffer(bytes.data(), bytes.size());
  }
  Text.clear();
}

}  // namespace kv
