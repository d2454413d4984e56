// The rows of the .xlsx worksheet: uniform rows, rows in memory, the spool.
#include "writers/xlsx/XLSXRowStore.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace kv::xlsx {

namespace {

// Rows this far above the row written to last stay in memory: the engine
// may still merge or style them (a group's rows, a band's cells).
constexpr int SpoolMargin = 1024;

[[noreturn]] void SpoolFailed(const char* AWhat) {
  throw std::runtime_error(std::string("workbook rows: the temporary file could not be ") + AWhat);
}

}  // namespace

TcxXLSXRowStore::~TcxXLSXRowStore() {
  if (FSpool) std::fclose(FSpool);
}

void TcxXLSXRowStore::Resize(int AColCount, int ARowCount, size_t ABudget) {
  FColCount = AColCount;
  FRowCount = ARowCount;
  FBudget = ABudget;
  FNode.assign(size_t(ARowCount), 0);
  FNodes.assign(1, TStyleNode{0, 0, 0});
  FChildren.clear();
  FSequenceNode = UINT32_MAX;
  FQueue.clear();
  FRows.clear();
  FRows.resize(size_t(ARowCount));
  FSpoolAt.clear();
  FRowsInMemory = 0;
  FBytes = 0;
  FLatestRow = -1;
}

uint32_t TcxXLSXRowStore::ChildNode(uint32_t ANode, uint32_t AStyle) {
  const uint64_t key = uint64_t(ANode) << 32 | AStyle;
  auto found = FChildren.find(key);
  if (found != FChildren.end()) return found->second;
  const uint32_t node = static_cast<uint32_t>(FNodes.size());
  FNodes.push_back({ANode, AStyle, FNodes[ANode].Length + 1});
  FChildren.emplace(key, node);
  return node;
}

const std::vector<uint32_t>& TcxXLSXRowStore::StyleSequence(int ARow) {
  const uint32_t node = FNode[size_t(ARow)];
  if (node != FSequenceNode) {
    FSequenceNode = node;
    FSequence.assign(FNodes[node].Length, 0);
    for (uint32_t n = node; n != 0; n = FNodes[n].Parent) FSequence[FNodes[n].Length - 1] = FNodes[n].Style;
  }
  return FSequence;
}

void TcxXLSXRowStore::ApplyStyle(int ACol, int ARow, uint32_t AStyle) {
  TcxXLSXRowData* data = FRows[size_t(ARow)].get();
  if (!data && (FSpoolAt.empty() || FSpoolAt[size_t(ARow)] == NotSpooled)) {
    // The base fill: cell after cell, each with a style.
    uint32_t& node = FNode[size_t(ARow)];
    const TStyleNode& n = FNodes[node];
    if (uint32_t(ACol) == n.Length) {
      node = ChildNode(node, AStyle);
      return;
    }
    if (uint32_t(ACol) + 1 == n.Length && n.Style == AStyle) return;
  }
  TcxXLSXCell& cell = Row(ARow).Cells[size_t(ACol)];
  if (!cell.Merged) cell.Style = AStyle;
}

uint32_t TcxXLSXRowStore::StyleAt(int ACol, int ARow) {
  if (!FRows[size_t(ARow)] && (FSpoolAt.empty() || FSpoolAt[size_t(ARow)] == NotSpooled)) {
    const std::vector<uint32_t>& styles = StyleSequence(ARow);
    return size_t(ACol) < styles.size() ? styles[size_t(ACol)] : 0;
  }
  return Row(ARow).Cells[size_t(ACol)].Style;
}

TcxXLSXRowData& TcxXLSXRowStore::Row(int ARow) {
  std::unique_ptr<TcxXLSXRowData>& slot = FRows[size_t(ARow)];
  if (!slot) Materialize(ARow);
  NoteWrite(ARow);
  return *FRows[size_t(ARow)];
}

TcxXLSXRowData& TcxXLSXRowStore::Materialize(int ARow) {
  std::unique_ptr<TcxXLSXRowData>& slot = FRows[size_t(ARow)];
  if (!FSpoolAt.empty() && FSpoolAt[size_t(ARow)] != NotSpooled) {
    slot = ReadFromSpool(ARow);
    FSpoolAt[size_t(ARow)] = NotSpooled;
  } else {
    slot = std::make_unique<TcxXLSXRowData>();
    slot->Cells.resize(size_t(FColCount));
    const std::vector<uint32_t>& styles = StyleSequence(ARow);
    for (size_t c = 0; c < styles.size() && c < slot->Cells.size(); ++c) slot->Cells[c].Style = styles[c];
  }
  FQueue.push_back(ARow);
  ++FRowsInMemory;
  FBytes += slot->Bytes();
  return *slot;
}

void TcxXLSXRowStore::NoteWrite(int ARow) {
  FLatestRow = ARow;
  if (FBytes > FBudget) SpoolOldRows();
}

void TcxXLSXRowStore::SpoolOldRows() {
  // Down to half the budget, the rows that came first first, never those
  // within the margin above the row written to last.
  const int limit = FLatestRow - SpoolMargin;
  while (FBytes > FBudget / 2 && !FQueue.empty()) {
    const int r = FQueue.front();
    std::unique_ptr<TcxXLSXRowData>& slot = FRows[size_t(r)];
    if (slot && r >= limit && r <= FLatestRow + SpoolMargin) break;
    FQueue.pop_front();
    if (!slot) continue;  // spooled already (an earlier entry of the row)
    FBytes -= std::min(FBytes, slot->Bytes());
    --FRowsInMemory;
    WriteToSpool(r, *slot);
    slot.reset();
  }
  // When the engine works within the margin on more rows than the budget
  // holds, the budget grows rather than thrashing.
  if (FBytes > FBudget) FBudget = FBytes * 2;
}

void TcxXLSXRowStore::WriteToSpool(int ARow, TcxXLSXRowData& AData) {
  if (!FSpool) {
    FSpool = std::tmpfile();
    if (!FSpool) SpoolFailed("created");
    FSpoolBuffer.resize(1 << 20);
    std::setvbuf(FSpool, FSpoolBuffer.data(), _IOFBF, FSpoolBuffer.size());
    FSpoolAt.assign(size_t(FRowCount), NotSpooled);
  }
  if (FReading) {
    if (fseeko(FSpool, 0, SEEK_END) != 0) SpoolFailed("written");
    FReading = false;
  }
  const uint64_t textSize = AData.Texts.size();
  if (std::fwrite(&textSize, sizeof textSize, 1, FSpool) != 1 ||
      std::fwrite(AData.Cells.data(), sizeof(TcxXLSXCell), AData.Cells.size(), FSpool) != AData.Cells.size() ||
      (textSize && std::fwrite(AData.Texts.data(), 1, textSize, FSpool) != textSize))
    SpoolFailed("written");
  FSpoolAt[size_t(ARow)] = FSpoolSize;
  FSpoolSize += sizeof textSize + AData.Cells.size() * sizeof(TcxXLSXCell) + textSize;
  ++FRowsSpooled;
}

std::unique_ptr<TcxXLSXRowData> TcxXLSXRowStore::ReadFromSpool(int ARow) {
  const uint64_t at = FSpoolAt[size_t(ARow)];
  // Reads continue where the last one ended unless a row was taken back.
  if (!FReading) {
    if (std::fflush(FSpool) != 0) SpoolFailed("written");
    FReading = true;
  }
  if (static_cast<uint64_t>(ftello(FSpool)) != at && fseeko(FSpool, static_cast<off_t>(at), SEEK_SET) != 0)
    SpoolFailed("read");
  auto data = std::make_unique<TcxXLSXRowData>();
  uint64_t textSize = 0;
  if (std::fread(&textSize, sizeof textSize, 1, FSpool) != 1) SpoolFailed("read");
  data->Cells.resize(size_t(FColCount));
  if (std::fread(data->Cells.data(), sizeof(TcxXLSXCell), data->Cells.size(), FSpool) != data->Cells.size())
    SpoolFailed("read");
  data->Texts.resize(textSize);
  if (textSize && std::fread(data->Texts.data(), 1, textSize, FSpool) != textSize) SpoolFailed("read");
  return data;
}

}  // namespace kv::xlsx
