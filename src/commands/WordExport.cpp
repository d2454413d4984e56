// The Word export through the word processor's automation service.
#include "commands/WordExport.h"

#include <memory>
#include <vector>

#include "commands/ExportOutcome.h"
#include "commands/GridViews.h"
#include "gridpack/DBBandedTableView.h"
#include "platform/DB.h"
#include "platform/Forms.h"
#include "platform/WordProcessor.h"

namespace kv {

namespace {

// Types ABlock (ACount paragraphs) at the insertion point, selects it, turns
// it into a table row of ACount cells and moves below the new row.
void WriteRow(IWordProcessor& AWord, const std::string& ABlock, int ACount) {
  AWord.Insert(ABlock);
  AWord.LineUp(ACount, ACount);
  AWord.TextToTable(0, ACount);
  AWord.LineDown(ACount + 1, 0);
}

// The dataset back on its remembered record and updating its controls again.
// After a failure the first error is the one that counts: an error of the
// restore is then dropped, and the controls are enabled in any case.
void RestoreDataSet(TDataSet& ADataSet, const TBookmarkStr& ABookmark, bool AAfterFailure) {
  try {
    ADataSet.SetBookmark(ABookmark);
  } catch (...) {
    ADataSet.EnableControls();
    if (AAfterFailure) return;
    throw;
  }
  ADataSet.EnableControls();
}

}  // namespace

std::string WordCellText(const std::string& AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char c = AText[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      out += '\v';
    } else {
      out += c;
    }
  }
  return out;
}

void WriteGridToWord(TcxGrid* AGrid, const std::string& AFileName, bool AShow) {
  TcxGridDBBandedTableView* view = BoundGridView(AGrid);
  if (!view) throw EInvalidOperation("the Word export needs a data-bound banded table view over an open dataset");
  std::vector<TcxGridDBBandedColumn*> columns;
  for (int i = 0; i < view->ColumnCount(); ++i)
    if (view->Columns(i)->Visible()) columns.push_back(view->Columns(i));
  if (columns.empty()) throw EInvalidOperation("the Word export needs a view with at least one visible column");
  const int count = static_cast<int>(columns.size());

  std::unique_ptr<IWordProcessor> word;
  try {
    word = CreateWordProcessor();
    if (AShow) word->AppShow();
    word->FileNew();
  } catch (const std::exception&) {
    word.reset();
    ShowMessage(WordMissingMessage);
    return;
  }

  std::string block;
  for (TcxGridDBBandedColumn* column : columns) block += WordCellText(column->Caption()) + "\r";
  WriteRow(*word, block, count);

  TDataSet& dataSet = *view->DataController()->DataSource()->DataSet();
  dataSet.DisableControls();
  TBookmarkStr bookmark = dataSet.Bookmark();
  try {
    dataSet.First();
    while (!dataSet.Eof()) {
      block.clear();
      for (TcxGridDBBandedColumn* column : columns) {
        if (TField* field = column->DataBinding()->Field()) block += WordCellText(field->AsString());
        block += '\r';
      }
      WriteRow(*word, block, count);
      dataSet.Next();
    }
    word->FileSaveAs(AFileName, 0);
  } catch (...) {
    RestoreDataSet(dataSet, bookmark, true);
    throw;
  }
  RestoreDataSet(dataSet, bookmark, false);
  ReportExportOutcome({AFileName, std::string(), dataSet.RecordCount()});
}

}  // namespace kv
