// The deterministic text-metrics model (formulas in docs/text-metrics.md).
#include "platform/graphics/TextMetrics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/system/Utf8.h"

namespace kv {

namespace {

struct TChar {
  int Width;
  bool Wide;
  bool Blank;
};

TChar Measure(char32_t C, bool AValid, int AEm, bool ABold) {
  TChar r{0, false, false};
  int columns = AValid ? CodePointWidth(C) : 1;
  if (columns == 0) return r;  // combining marks and format characters join the character before
  if (columns == 2) {
    r.Width = AEm;
    r.Wide = true;
  } else if (AValid && (C == ' ' || C == 'i' || C == 'j' || C == 'l' || C == '.' || C == ',' || C == ':' || C == ';' ||
                        C == '\'' || C == '!' || C == '|')) {
    r.Width = AEm / 4 + 1;
    r.Blank = C == ' ';
  } else if (AValid && ((C >= 'A' && C <= 'Z') || C == 'm' || C == 'w' || C == '@' || C == '%')) {
    r.Width = AEm * 3 / 4;
  } else {
    r.Width = AEm / 2 + 1;
  }
  if (ABold) r.Width += 1;
  return r;
}

// The characters of one line of text (no line breaks inside).
std::vector<TChar> MeasureAll(const TFont& AFont, std::string_view AText) {
  std::vector<TChar> chars;
  int em = FontPixelSize(AFont);
  bool bold = (AFont.Style & fsBold) != 0;
  size_t pos = 0;
  while (pos < AText.size()) {
    char32_t c;
    bool valid = Utf8Next(AText, pos, c);
    chars.push_back(Measure(c, valid, em, bold));
  }
  return chars;
}

// Lines one paragraph (no line breaks) takes in AWidth pixels.
int WrapParagraph(const std::vector<TChar>& AChars, int AWidth) {
  int lines = 1;
  int width = 0;         // width of the line so far, without pending blanks
  int blanks = 0;        // blanks after the last word of the line
  bool content = false;  // the line holds a word
  bool firstLine = true;
  size_t i = 0;
  while (i < AChars.size()) {
    if (AChars[i].Blank) {
      // Blanks count between words, and before the first word of the
      // paragraph; at the start of a wrapped line they are dropped.
      if (content || firstLine) blanks += AChars[i].Width;
      ++i;
      continue;
    }
    // A word: a run of non-blank narrow characters, or one wide character.
    size_t end = i + 1;
    if (!AChars[i].Wide)
      while (end < AChars.size() && !AChars[end].Blank && !AChars[end].Wide) ++end;
    int wordWidth = 0;
    for (size_t k = i; k < end; ++k) wordWidth += AChars[k].Width;
    if (width + blanks + wordWidth <= AWidth) {
      width += blanks + wordWidth;
      blanks = 0;
      content = true;
    } else {
      if (content) {
        ++lines;
        firstLine = false;
        width = 0;
      }
      blanks = 0;
      if (wordWidth <= AWidth) {
        width = wordWidth;
      } else {
        // Too wide for any line: broken between characters.
        for (size_t k = i; k < end; ++k) {
          if (width > 0 && width + AChars[k].Width > AWidth) {
            ++lines;
            firstLine = false;
            width = 0;
          }
          width += AChars[k].Width;
        }
      }
      content = true;
    }
    i = end;
  }
  return lines;
}

}  // namespace

int FontPixelSize(const TFont& AFont) {
  int size = AFont.Size < 0 ? 0 : AFont.Size;
  return (size * cxScreenPixelsPerInch + 36) / 72;
}

int TextHeight(const TFont& AFont) {
  int em = FontPixelSize(AFont);
  return em + em / 4;
}

int TextWidth(const TFont& AFont, std::string_view AText) {
  // One pass over the characters, nothing kept: measuring costs the same
  // small amount per character whatever the text.
  const int em = FontPixelSize(AFont);
  const bool bold = (AFont.Style & fsBold) != 0;
  int width = 0;
  size_t pos = 0;
  while (pos < AText.size()) {
    char32_t c;
    const bool valid = Utf8Next(AText, pos, c);
    width += Measure(c, valid, em, bold).Width;
  }
  if ((AFont.Style & fsItalic) != 0 && !AText.empty()) width += 1;
  return width;
}

TSize TextExtent(const TFont& AFont, std::string_view AText) { return {TextWidth(AFont, AText), TextHeight(AFont)}; }

TTextSpan TextSpanWithin(const TFont& AFont, std::string_view AText, int AFrom, int ATo) {
  const int em = FontPixelSize(AFont);
  const bool bold = (AFont.Style & fsBold) != 0;
  TTextSpan span;
  span.Begin = span.End = AText.size();
  int64_t x = 0;  // 64 bits: a long text is wider than an int counts
  size_t pos = 0;
  bool started = false;
  while (pos < AText.size() && x < ATo) {
    const size_t at = pos;
    char32_t c;
    const bool valid = Utf8Next(AText, pos, c);
    const int64_t right = x + Measure(c, valid, em, bold).Width;
    if (!started && right > AFrom) {
      started = true;
      span.Begin = at;
      span.Left = static_cast<int>(x);
    }
    x = right;
    if (started) span.End = pos;
  }
  if (!started) span.Left = static_cast<int>(std::min<int64_t>(x, INT32_MAX));
  return span;
}

int WrappedLineCount(const TFont& AFont, std::string_view AText, int AWidth) {
  int lines = 0;
  size_t start = 0;
  while (true) {
    size_t brk = AText.find_first_of("\r\n", start);
    std::string_view paragraph =
        AText.substr(start, brk == std::string_view::npos ? std::string_view::npos : brk - start);
    lines += WrapParagraph(MeasureAll(AFont, paragraph), AWidth);
    if (brk == std::string_view::npos) break;
    start = brk + 1;
    if (AText[brk] == '\r' && start < AText.size() && AText[start] == '\n') ++start;
  }
  return lines;
}

int WrappedTextHeight(const TFont& AFont, std::string_view AText, int AWidth) {
  const int64_t height = int64_t{WrappedLineCount(AFont, AText, AWidth)} * TextHeight(AFont);
  return static_cast<int>(std::min(height, kMaxWrappedTextHeight));
}

}  // namespace kv
