// The word processor's command set on a document held in memory.
#include "platform/office/WordDocument.h"

#include <algorithm>

#include "platform/system/LittleEndian.h"
#include "platform/office/WordProcessor.h"
#include "platform/office/WordText.h"

namespace kv {

namespace {

// AText split at paragraph ends ("\r\n", "\r" or "\n").
std::vector<std::string> SplitParagraphs(const std::string& AText) {
  // Starting with one piece means an empty text still gives one (empty) paragraph; each paragraph
  // end opens a new piece, so "a\r\nb\n" gives {"a", "b", ""}.
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < AText.size(); ++i) {
    char c = AText[i];
    if (c == '\r' || c == '\n') {
      // A CR directly followed by LF is one paragraph end, not two.
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

// AOffset moved back to the start of the UTF-8 character it falls in.
int CharStart(const std::string& AText, int AOffset) {
  // Continuation bytes have the form 10xxxxxx, so the loop steps back over them; for the two-byte
  // "é", offset 1 becomes 0. Offsets at 0 or at or past the end stay as they are.
  while (AOffset > 0 && AOffset < static_cast<int>(AText.size()) &&
         (static_cast<unsigned char>(AText[AOffset]) & 0xC0) == 0x80)
    --AOffset;
  return AOffset;
}

// A table takes one line per row and a paragraph one line; a table with no rows would take none.
int ItemLines(const TWordItem& AItem) { return AItem.IsTable ? static_cast<int>(AItem.Table.Rows.size()) : 1; }

}  // namespace

// Picture 12 gives "\x01", "12", "\x01".
std::string WordPictureMark(size_t AIndex) { return "\x01" + std::to_string(AIndex) + "\x01"; }

bool WordBitmapSize(const std::string& ABitmap, int& AWidth, int& AHeight) {
  // A file header of 14 bytes plus the 12-byte core header needs at least 26 bytes; the size of
  // the info header, at offset 14, selects the layout.
  if (ABitmap.size() < 26 || ABitmap[0] != 'B' || ABitmap[1] != 'M') return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(ABitmap.data());
  const uint32_t header = GetU32(bytes + 14);
  int64_t width, height;
  if (header == 12) {  // the core header: 16-bit sizes
    width = GetU16(bytes + 18);
    height = GetU16(bytes + 20);
  } else if (header >= 40 && ABitmap.size() >= 14 + 40) {
    // Sizes are signed 32-bit in the larger headers; holding them in int64_t lets the negation
    // below run without overflow even for the lowest value.
    width = static_cast<int32_t>(GetU32(bytes + 18));
    height = static_cast<int32_t>(GetU32(bytes + 22));
  } else {
    return false;
  }
  if (height < 0) height = -height;  // rows stored top down
  // Each side must be 1..100000 pixels; on false, AWidth and AHeight are left untouched.
  if (width <= 0 || height <= 0 || width > 100000 || height > 100000) return false;
  AWidth = static_cast<int>(width);
  AHeight = static_cast<int>(height);
  return true;
}

void TWordDocument::Clear() {
  FItems.assign(1, TWordItem{});
  FPictures.clear();
  FCursorLine = FCursorOffset = FAnchorLine = FAnchorOffset = 0;
  ++FChangeCount;
}

int TWordDocument::LineCount() const {
  int lines = 0;
  for (const TWordItem& item : FItems) lines += ItemLines(item);
  return lines;
}

TWordDocument::TLinePos TWordDocument::LineAt(int ALine) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    int lines = ItemLines(FItems[i]);
    if (ALine < lines) return TLinePos{i, ALine};
    ALine -= lines;
  }
  return TLinePos{FItems.size() - 1, 0};
}

int TWordDocument::FirstLineOf(size_t AItem) const {
  int line = 0;
  for (size_t i = 0; i < AItem; ++i) line += ItemLines(FItems[i]);
  return line;
}

// The pointers point into FItems, so any command that inserts or erases items leaves them
// dangling.
std::vector<const TWordTable*> TWordDocument::Tables() const {
  std::vector<const TWordTable*> tables;
  for (const TWordItem& item : FItems)
    if (item.IsTable) tables.push_back(&item.Table);
  return tables;
}

void TWordDocument::MoveTo(int ALine, int AOffset, bool AExtend) {
  // The target line is clamped into the document, so moving past either end stops at the first or
  // last line instead of failing.
  FCursorLine = std::clamp(ALine, 0, LineCount() - 1);
  const TWordItem& item = FItems[LineAt(FCursorLine).Item];
  // On a table row the offset is always 0; in a paragraph the kept byte offset is cut to the
  // text's length and moved back to a character start.
  FCursorOffset = item.IsTable ? 0 : CharStart(item.Text, std::min(AOffset, static_cast<int>(item.Text.size())));
  // Without AExtend the selection collapses onto the cursor; with it the anchor stays and the
  // selection grows.
  if (!AExtend) {
    FAnchorLine = FCursorLine;
    FAnchorOffset = FCursorOffset;
  }
}

void TWordDocument::Insert(const std::string& AText) { InsertText(WordDocumentText(AText)); }

void TWordDocument::InsertPicture(const std::string& ABitmap) {
  TWordPicture picture{ABitmap, 0, 0};
  // The bytes are checked before the mark goes in, so a rejected picture changes neither the text
  // nor FPictures.
  if (!WordBitmapSize(ABitmap, picture.Width, picture.Height))
    throw EOleException("InsertPicture: the bytes are no BMP picture");
  // The mark takes the index the picture gets in the push just below, so marks and FPictures stay
  // in step.
  InsertText(WordPictureMark(FPictures.size()));
  FPictures.push_back(std::move(picture));
}

void TWordDocument::InsertText(const std::string& AText) {
  // Only an empty selection on a paragraph can take text; both checks come before any change.
  if (FAnchorLine != FCursorLine || FAnchorOffset != FCursorOffset)
    throw EOleException("Insert: typing over a selection is not supported");
  TLinePos pos = LineAt(FCursorLine);
  if (FItems[pos.Item].IsTable) throw EOleException("Insert: the insertion point is in a table");
  std::vector<std::string> pieces = SplitParagraphs(AText);
  std::string& text = FItems[pos.Item].Text;
  // The text after the cursor moves to the end of the last inserted piece: "abcd" with the cursor
  // at 2 and "X\rY" inserted gives "abX" and "Ycd", with the cursor on the new line at offset 1.
  std::string after = text.substr(FCursorOffset);
  text.resize(FCursorOffset);
  text += pieces[0];
  std::vector<TWordItem> added;
  for (size_t i = 1; i < pieces.size(); ++i) added.push_back(TWordItem{false, pieces[i], {}});
  if (added.empty()) {
    FCursorOffset = static_cast<int>(text.size());
    text += after;
  } else {
    FCursorOffset = static_cast<int>(added.back().Text.size());
    added.back().Text += after;
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(pos.Item) + 1, added.begin(), added.end());
    FCursorLine += static_cast<int>(added.size());
  }
  FAnchorLine = FCursorLine;
  FAnchorOffset = FCursorOffset;
  ++FChangeCount;
}

void TWordDocument::LineUp(int ACount, int AExtend) {
  // A negative count is refused; a count that overshoots is clamped by MoveTo, and any nonzero
  // AExtend extends the selection.
  if (ACount < 0) throw EOleException("LineUp: the count must not be negative");
  MoveTo(FCursorLine - ACount, FCursorOffset, AExtend != 0);
}

void TWordDocument::LineDown(int ACount, int AExtend) {
  if (ACount < 0) throw EOleException("LineDown: the count must not be negative");
  MoveTo(FCursorLine + ACount, FCursorOffset, AExtend != 0);
}

void TWordDocument::TextToTable(int AConvertFrom, int ANumColumns) {
  if (AConvertFrom != 0) throw EOleException("TextToTable: only ConvertFrom 0 (paragraphs) is supported");
  if (ANumColumns < 1) throw EOleException("TextToTable: NumColumns must be at least 1");
  // The selected lines; a selection that ends at the very start of a line
  // does not take that line in.
  int first = FAnchorLine, last = FCursorLine, lastOffset = FCursorOffset;
  if (first > last || (first == last && FAnchorOffset > FCursorOffset)) {
    std::swap(first, last);
    lastOffset = FAnchorOffset;
  }
  if (last > first && lastOffset == 0) --last;
  TLinePos from = LineAt(first), to = LineAt(last);
  // Since the checked range holds only paragraphs, each item from..to is one line.
  for (size_t i = from.Item; i <= to.Item; ++i)
    if (FItems[i].IsTable) throw EOleException("TextToTable: the selection takes in a table");

  std::vector<std::vector<std::string>> rows;
  for (size_t i = from.Item; i <= to.Item; ++i) {
    // Paragraphs fill the rows left to right, ANumColumns per row; the resize below pads the last
    // row with empty cells, so 5 paragraphs in 2 columns give 3 rows, the last one {"e", ""}.
    if (rows.empty() || static_cast<int>(rows.back().size()) == ANumColumns) rows.emplace_back();
    rows.back().push_back(FItems[i].Text);
  }
  rows.back().resize(static_cast<size_t>(ANumColumns));
  int newRows = static_cast<int>(rows.size());

  bool wasLast = to.Item + 1 == FItems.size();
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(from.Item),
               FItems.begin() + static_cast<std::ptrdiff_t>(to.Item) + 1);
  // Converting the last paragraph would leave the document ending in a table, so an empty
  // paragraph is added after it.
  if (wasLast) FItems.push_back(TWordItem{});  // a document ends with a paragraph
  size_t at = from.Item;
  auto sameTable = [&](size_t AIndex) {
    return AIndex < FItems.size() && FItems[AIndex].IsTable && FItems[AIndex].Table.Columns == ANumColumns;
  };

  int firstNewLine;
  // Appending rows at the end keeps the earlier table's Revision; a same-width table right after
  // the new rows is merged in too and its item removed.
  if (at > 0 && sameTable(at - 1)) {
    // Rows right after a table join it at its end.
    TWordTable& table = FItems[at - 1].Table;
    firstNewLine = FirstLineOf(at - 1) + static_cast<int>(table.Rows.size());
    for (auto& row : rows) table.Rows.push_back(std::move(row));
    if (sameTable(at)) {
      for (auto& row : FItems[at].Table.Rows) table.Rows.push_back(std::move(row));
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(at));
    }
  } else if (sameTable(at)) {
    TWordTable& table = FItems[at].Table;
    table.Rows.insert(table.Rows.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    table.Revision = FNextRevision++;
    firstNewLine = FirstLineOf(at);
  } else {
    TWordItem item;
    item.IsTable = true;
    item.Table.Columns = ANumColumns;
    item.Table.Rows = std::move(rows);
    item.Table.Revision = FNextRevision++;
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    firstNewLine = FirstLineOf(at);
  }
  // Afterwards the selection spans exactly the new rows: anchor on the first and cursor on the
  // last, both at offset 0.
  FAnchorLine = firstNewLine;
  FCursorLine = firstNewLine + newRows - 1;
  FAnchorOffset = FCursorOffset = 0;
  ++FChangeCount;
}

}  // namespace kv
