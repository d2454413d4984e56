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
  FUniform.assign(size_t(ARowCount), TUniform{});
  FRows.clear();
  FRows.resize(size_t(ARowCount));
  FSpoolAt.clear();
  FRowsInMemory = 0;
  FBytes = 0;
  FLatestRow = -1;
  FNextToSpool = 0;
}

void TcxXLSXRowStore::ApplyStyle(int ACol, int ARow, uint32_t AStyle) {
  TcxXLSXRowData* data = FRows[size_t(ARow)].get();
  if (!data && (FSpoolAt.empty() || FSpoolAt[size_t(ARow)] == NotSpooled)) {
    TUniform& u = FUniform[size_t(ARow)];
    // The base fill: cell after cell of one style.
    if (uint32_t(ACol) == u.Count && (u.Count == 0 || u.Style == AStyle)) {
      u.Style = AStyle;
      ++u.Count;
      return;
    }
    if (uint32_t(ACol) < u.Count && u.Style == AStyle) return;
  }
  TcxXLSXCell& cell = Row(ARow).Cells[size_t(ACol)];
  if (!cell.Merged) cell.Style = AStyle;
}

uint32_t TcxXLSXRowStore::StyleAt(int ACol, int ARow) {
  if (!FRows[size_t(ARow)] && (FSpoolAt.empty() || FSpoolAt[size_t(ARow)] == NotSpooled)) {
    const TUniform& u = FUniform[size_t(ARow)];
    return uint32_t(ACol) < u.Count ? u.Style : 0;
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
    const TUniform& u = FUniform[size_t(ARow)];
    for (uint32_t c = 0; c < u.Count; ++c) slot->Cells[c].Style = u.Style;
  }
  ++FRowsInMemory;
  FBytes += slot->Bytes();
  return *slot;
}

void TcxXLSXRowStore::NoteWrite(int ARow) {
  FLatestRow = ARow;
  if (FBytes > FBudget) SpoolOldRows();
}

void TcxXLSXRowStore::SpoolOldRows() {
  // Down to half the budget, oldest rows first, never the margin above the
  // row written to last.
  const int limit = FLatestRow - SpoolMargin;
  while (FBytes > FBudget / 2 && FNextToSpool < limit) {
    const int r = FNextToSpool++;
    std::unique_ptr<TcxXLSXRowData>& slot = FRows[size_t(r)];
    if (!slot) continue;
    FBytes -= std::min(FBytes, slot->Bytes());
    --FRowsInMemory;
    WriteToSpool(r, *slot);
    slot.reset();
  }
  // Rows written to again after they were passed stay in memory; when the
  // engine goes back over many, the budget grows rather than thrashing.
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
