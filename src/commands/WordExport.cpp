// The Word export through the word processor's automation service.
#include "commands/WordExport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "commands/ExportOutcome.h"
#include "commands/GridViews.h"
#include "export/core/ExportMessages.h"
#include "gridpack/DBBandedTableView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/data/DB.h"
#include "platform/ui/Forms.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"
#include "platform/office/WordProcessor.h"
#include "platform/office/WordText.h"

namespace kv {

namespace {

// A row's block: its text, and the pictures that go between pieces of it
// (picture i goes before Texts[i + 1]).
struct TBlock {
  std::vector<std::string> Texts{std::string()};
  std::vector<std::string> Pictures;
  void Clear() {
    Texts.assign(1, std::string());
    Pictures.clear();
  }
  std::string& Text() { return Texts.back(); }
  void AddPicture(std::string ABitmap) {
    Pictures.push_back(std::move(ABitmap));
    Texts.emplace_back();
  }
};

// Types ABlock (ACount paragraphs) at the insertion point, selects it, turns
// it into a table row of ACount cells and moves below the new row.
void WriteRow(IWordProcessor& AWord, const TBlock& ABlock, int ACount) {
  for (size_t i = 0; i < ABlock.Texts.size(); ++i) {
    if (i > 0) AWord.InsertPicture(ABlock.Pictures[i - 1]);
    if (!ABlock.Texts[i].empty() || ABlock.Texts.size() == 1) AWord.Insert(ABlock.Texts[i]);
  }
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

// Appends the cell of a binary field: its picture when the bytes are a
// bitmap, else the placeholder; nothing for no bytes.
void AddBinaryCell(TBlock& ABlock, TField& AField) {
  const std::string bytes = AField.AsString();
  if (bytes.empty()) return;
  TBitmap bitmap;
  try {
    TMemoryStream in;
    in.Write(bytes.data(), bytes.size());
    in.SetPosition(0);
    bitmap.LoadFromStream(in);
  } catch (const std::exception&) {
    bitmap.SetSize(0, 0);
  }
  if (bitmap.Empty()) {
    ABlock.Text() += WordBinaryPlaceholder(bytes.size());
    return;
  }
  TMemoryStream out;
  bitmap.SaveToStream(out);
  ABlock.AddPicture(out.Data());
}

}  // namespace

std::string WordBinaryPlaceholder(size_t ASize) { return "[二进制 " + std::to_string(ASize) + " B]"; }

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
  return WordDocumentText(out);
}

void WriteGridToWord(TcxGrid* AGrid, const std::string& AFileName, bool AShow) {
  TcxGridDBBandedTableView* view = BoundGridView(AGrid);
  if (!view) throw EInvalidOperation("the Word export needs a data-bound banded table view over an open dataset");
  std::vector<TcxGridDBBandedColumn*> columns;
  for (int i = 0; i < view->ColumnCount(); ++i)
    if (view->Columns(i)->Visible()) columns.push_back(view->Columns(i));
  if (columns.empty()) throw EInvalidOperation(WordNoColumnsMessage);
  // A document's table holds WordMaxTableColumns columns: the others are
  // reported once the document is written.
  const int cut = std::max(0, static_cast<int>(columns.size()) - WordMaxTableColumns);
  columns.resize(columns.size() - static_cast<size_t>(cut));
  const int count = static_cast<int>(columns.size());

  // The target is taken before anything is written: a read-only target or
  // one that another export holds is refused here, and the document goes
  // to a temporary file that replaces the target only when it is complete.
  TReplacingFiles target;
  target.AddFile(AFileName);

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

  TBlock block;
  for (TcxGridDBBandedColumn* column : columns) block.Text() += WordCellText(column->Caption()) + "\r";
  WriteRow(*word, block, count);

  TDataSet& dataSet = *view->DataController()->DataSource()->DataSet();
  dataSet.DisableControls();
  TBookmarkStr bookmark = dataSet.Bookmark();
  try {
    dataSet.First();
    while (!dataSet.Eof()) {
      block.Clear();
      for (TcxGridDBBandedColumn* column : columns) {
        if (TField* field = column->DataBinding()->Field()) {
          if (IsBinaryFieldType(field->DataType()))
            AddBinaryCell(block, *field);
          else
            block.Text() += WordCellText(field->AsString());
        }
        block.Text() += '\r';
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
  target.Commit();
  ReportExportOutcome({AFileName, std::string(), dataSet.RecordCount()});
  if (cut > 0) throw EcxExportData(FormatExportMessage(WordColumnsCutMessage, cut));
}

}  // namespace kv
