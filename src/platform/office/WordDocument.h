// What the word processor's command set does to a document, without the
// word processor: paragraphs and tables, the insertion point and the
// selection, counted in lines.
//
// Both word processor services keep one of these: the office service sends
// it to the office (OfficeWordProcessor.h), the recording fake keeps it for
// tests to look at.  A paragraph is one line, and so is every table row.
// Paragraph texts and cells are UTF-8 with "\v" for a line break; a document
// always ends with a paragraph.  A picture is a mark inside a text (see
// WordPictureMark); the pictures themselves are kept by the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// A picture of a document: the bytes of a BMP file and its size in pixels.
struct TWordPicture {
  std::string Bitmap;
  int Width = 0;
  int Height = 0;
};

// The mark of picture AIndex inside a text: "\x01", the index in decimal,
// "\x01" (typed text never holds "\x01": control characters are left out).
std::string WordPictureMark(size_t AIndex);

// A text split at its picture marks: AOnText gets each piece of text (not
// empty), AOnPicture each picture's index, in order.
template <class FText, class FPicture>
void ForEachWordPiece(const std::string& AText, FText AOnText, FPicture AOnPicture) {
  size_t at = 0, from = 0;  // from: the start of the text not given yet
  while (at < AText.size()) {
    const size_t mark = AText.find('\x01', at);
    if (mark == std::string::npos) break;
    // A mark is "\x01", digits, "\x01"; anything else is text.
    size_t end = mark + 1;
    size_t index = 0;
    while (end < AText.size() && AText[end] >= '0' && AText[end] <= '9' && end - mark <= 9)
      index = index * 10 + static_cast<size_t>(AText[end++] - '0');
    if (end == mark + 1 || end >= AText.size() || AText[end] != '\x01') {
      at = mark + 1;
      continue;
    }
    if (mark > from) AOnText(AText.substr(from, mark - from));
    AOnPicture(index);
    at = from = end + 1;
  }
  if (from < AText.size()) AOnText(AText.substr(from));
}

// The width and height in pixels of the BMP file ABitmap; false when the
// bytes do not start with a BMP file header of a known kind.
bool WordBitmapSize(const std::string& ABitmap, int& AWidth, int& AHeight);

struct TWordTable {
  int Columns = 0;
  std::vector<std::vector<std::string>> Rows;  // each of Columns cells
  // Changes whenever rows change other than by rows added at the end.
  uint64_t Revision = 0;
};

struct TWordItem {
  bool IsTable = false;
  std::string Text;  // a paragraph's text
  TWordTable Table;
};

class TWordDocument {
 public:
  TWordDocument() { Clear(); }

  // A new document: one empty paragraph, the insertion point on it.
  void Clear();

  // The commands of IWordProcessor (WordProcessor.h), with the same
  // contracts; a command the document cannot carry out raises EOleException.
  void Insert(const std::string& AText);
  void InsertPicture(const std::string& ABitmap);
  void LineUp(int ACount, int AExtend);
  void LineDown(int ACount, int AExtend);
  void TextToTable(int AConvertFrom, int ANumColumns);

  const std::vector<TWordItem>& Items() const { return FItems; }
  int LineCount() const;
  // The line of the insertion point and of the other end of the selection.
  int CursorLine() const { return FCursorLine; }
  int AnchorLine() const { return FAnchorLine; }
  // The tables of the document in order (for tests and readers).
  std::vector<const TWordTable*> Tables() const;
  // Grows with every change of the document.
  uint64_t ChangeCount() const { return FChangeCount; }
  // The pictures, by the index their marks give.
  const std::vector<TWordPicture>& Pictures() const { return FPictures; }

 private:
  struct TLinePos {
    size_t Item;
    int Row;  // the row of a table; 0 for a paragraph
  };
  TLinePos LineAt(int ALine) const;
  int FirstLineOf(size_t AItem) const;
  void MoveTo(int ALine, int AOffset, bool AExtend);
  // Insert without making the text one a document holds first.
  void InsertText(const std::string& AText);

  std::vector<TWordItem> FItems;
  int FCursorLine = 0;
  int FCursorOffset = 0;  // bytes into the cursor's paragraph
  int FAnchorLine = 0;
  int FAnchorOffset = 0;
  uint64_t FChangeCount = 0;
  uint64_t FNextRevision = 1;
  std::vector<TWordPicture> FPictures;
};

}  // namespace kv
