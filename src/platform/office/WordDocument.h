// What the word processor's command set does to a document, without the
// word processor: paragraphs and tables, the insertion point and the
// selection, counted in lines.
//
// Both word processor services keep one of these: the office service sends
// it to the office (OfficeWordProcessor.h), the recording fake keeps it for
// tests to look at.  A paragraph is one line, and so is every table row.
// Paragraph texts and cells are UTF-8 with "\v" for a line break; a document
// always ends with a paragraph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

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

 private:
  struct TLinePos {
    size_t Item;
    int Row;  // the row of a table; 0 for a paragraph
  };
  TLinePos LineAt(int ALine) const;
  int FirstLineOf(size_t AItem) const;
  void MoveTo(int ALine, int AOffset, bool AExtend);

  std::vector<TWordItem> FItems;
  int FCursorLine = 0;
  int FCursorOffset = 0;  // bytes into the cursor's paragraph
  int FAnchorLine = 0;
  int FAnchorOffset = 0;
  uint64_t FChangeCount = 0;
  uint64_t FNextRevision = 1;
};

}  // namespace kv
