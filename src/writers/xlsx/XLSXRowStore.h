// The rows of the .xlsx worksheet while the export runs.
//
// The engine first gives every cell of the grid its base style, row by row,
// and then fills the rows top to bottom with values and styles (a view's
// items in layout order).  `TcxXLSXRowStore` keeps
//  - per row, 4 bytes: the styles its leading cells got so far, in order,
//    while they got nothing else (the base fill and its outlines), as a
//    node of a tree of such style sequences that rows share;
//  - the rows that got anything else as arrays of 16-byte cells with their
//    texts, created when first needed;
//  - rows the engine has moved past: once the cells held exceed a budget,
//    the rows that came into memory first are written to an unnamed
//    temporary file (the spool) and dropped from memory, unless they lie
//    within a margin above the row written to last.  A row of the spool that
//    is written to again is read back first (and may go to the spool again
//    later), so nothing is lost whatever the order; the spool is read back
//    while the sheet is written.
// So memory holds a window of rows, however long the grid, and the rows'
// own 4 bytes plus 8 for the spool position.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::xlsx {

enum class TcxXLSXCellType : uint8_t { Empty, Number, Boolean, Text };

// What a number cell shows (TcxXLSXCell::Format): the number format comes
// from this, or is the workbook's own number format id (164 on) of a
// display format.
enum : uint16_t {
  cxXLSXShowGeneral = 0,
  cxXLSXShowDateTime = 1,
  cxXLSXShowDateOnly = 2,
  cxXLSXShowTimeOnly = 3,
  cxXLSXShowCurrency = 4,
};

struct TcxXLSXCell {
  uint32_t Style = 0;  // the engine's style index
  TcxXLSXCellType Type = TcxXLSXCellType::Empty;
  uint8_t Merged = 0;   // 1: styled as part of a merged area (later plain styles do not apply)
  uint16_t Format = cxXLSXShowGeneral;
  union {
    double Number = 0;  // Number; Boolean: 0 or 1
    struct {
      uint32_t Offset;  // Text: position and length in the row's texts
      uint32_t Length;
    } Text;
  };
};
static_assert(sizeof(TcxXLSXCell) == 16);

// One row's cells (all columns) and the UTF-8 texts they point into.
struct TcxXLSXRowData {
  std::vector<TcxXLSXCell> Cells;
  std::string Texts;
  size_t Bytes() const { return sizeof(TcxXLSXRowData) + Cells.capacity() * sizeof(TcxXLSXCell) + Texts.capacity(); }
};

class TcxXLSXRowStore {
 public:
  TcxXLSXRowStore() = default;
  ~TcxXLSXRowStore();
  TcxXLSXRowStore(const TcxXLSXRowStore&) = delete;
  TcxXLSXRowStore& operator=(const TcxXLSXRowStore&) = delete;

  // AColCount x ARowCount empty cells of style 0.  ABudget: bytes of cells
  // held in memory before rows go to the spool.
  void Resize(int AColCount, int ARowCount, size_t ABudget = size_t(64) << 20);
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }

  // Gives a cell a plain style (nothing for a cell of a merged area).
  void ApplyStyle(int ACol, int ARow, uint32_t AStyle);
  // The style index of a cell.
  uint32_t StyleAt(int ACol, int ARow);
  // The row's cells for a change (read back from the spool, or created).
  // ARow counts as the latest row written to.
  TcxXLSXRowData& Row(int ARow);

  // A row in memory grew its texts from ABefore to AAfter bytes (their
  // capacity): counted against the budget, so that rows of long texts go to
  // the spool as soon as rows of numbers do.
  void NoteGrowth(size_t ABefore, size_t AAfter) { FBytes = FBytes + AAfter - std::min(FBytes, ABefore); }

  // Rows whose cells are held in memory now, and bytes of them.
  size_t RowsInMemory() const { return FRowsInMemory; }
  size_t BytesInMemory() const { return FBytes; }
  int64_t RowsSpooled() const { return FRowsSpooled; }

  // Hands each row in order to AVisit(row, data) once the export is done:
  // data null for a row whose cells got styles only (then StyleSequence
  // gives them: the leading cells' styles, the others have style 0).  Rows
  // are freed as they go.
  template <class F>
  void ForEachRow(F&& AVisit);
  const std::vector<uint32_t>& StyleSequence(int ARow);

 private:
  // A node of the tree of style sequences: the sequence of its parent
  // followed by Style.  Node 0 is the empty sequence.
  struct TStyleNode {
    uint32_t Parent;
    uint32_t Style;
    uint32_t Length;
  };
  uint32_t ChildNode(uint32_t ANode, uint32_t AStyle);
  static constexpr uint64_t NotSpooled = ~uint64_t(0);

  TcxXLSXRowData& Materialize(int ARow);
  void NoteWrite(int ARow);
  void SpoolOldRows();
  void WriteToSpool(int ARow, TcxXLSXRowData& AData);
  std::unique_ptr<TcxXLSXRowData> ReadFromSpool(int ARow);

  int FColCount = 0;
  int FRowCount = 0;
  size_t FBudget = 0;
  std::vector<uint32_t> FNode;  // per row: its style sequence
  std::vector<TStyleNode> FNodes;
  std::unordered_map<uint64_t, uint32_t> FChildren;  // parent << 32 | style -> node
  uint32_t FSequenceNode = UINT32_MAX;
  std::vector<uint32_t> FSequence;                   // the styles of FSequenceNode
  std::deque<int> FQueue;                            // rows in memory, in the order they came
  std::vector<std::unique_ptr<TcxXLSXRowData>> FRows;
  std::vector<uint64_t> FSpoolAt;  // per row: its record in the spool, or NotSpooled
  size_t FRowsInMemory = 0;
  size_t FBytes = 0;
  int FLatestRow = -1;        // the row written to last
  int64_t FRowsSpooled = 0;
  std::FILE* FSpool = nullptr;
  uint64_t FSpoolSize = 0;
  bool FReading = false;  // the spool's last operation was a read
  std::vector<char> FSpoolBuffer;
};

template <class F>
void TcxXLSXRowStore::ForEachRow(F&& AVisit) {
  for (int r = 0; r < FRowCount; ++r) {
    std::unique_ptr<TcxXLSXRowData> data = std::move(FRows[size_t(r)]);
    if (data) {
      FBytes -= std::min(FBytes, data->Bytes());
      --FRowsInMemory;
    } else if (!FSpoolAt.empty() && FSpoolAt[size_t(r)] != NotSpooled) {
      data = ReadFromSpool(r);
    }
    AVisit(r, data.get());
  }
}

}  // namespace kv::xlsx
