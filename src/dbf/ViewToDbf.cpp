// The grid-to-DBF export: field list from the view's visible columns, then a
// walk over the dataset writing one table record per dataset record.
#include "dbf/ViewToDbf.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "gridpack/DBBandedTableView.h"
#include "platform/data/DB.h"
#include "platform/data/ScopeGuards.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/ui/Forms.h"

namespace kv {

namespace {

constexpr int MaxCharWidth = 254;  // widest C field of the format

TDBFFieldStruct Field(const std::string& AName, char AType, int ALength) {
  return TDBFFieldStruct{AName, AType, static_cast<uint8_t>(ALength), 0};
}

// A C field of the given width, or a memo field when the width exceeds 254.
TDBFFieldStruct TextField(const std::string& AName, int AWidth) {
  if (AWidth > MaxCharWidth) return Field(AName, 'M', 10);
  return Field(AName, 'C', std::max(AWidth, 1));
}

// One exported column: its bound field (nullptr when none) and table field name.
struct TExportColumn {
  TField* Field;
  std::string Name;
};

}  // namespace

std::string DBFFieldText(const TField& AField) {
  switch (AField.DataType()) {
    case ftBoolean:
      return AField.IsNull() ? std::string() : AField.AsBoolean() ? "T" : "F";
    case ftDate: {
      std::string text = AField.AsString();
      if (text.size() >= 8) text.erase(7, 1);
      if (text.size() >= 5) text.erase(4, 1);
      return text;
    }
    default:
      return AField.AsString();
  }
}

TDBFFieldStruct FieldToDBFField(const TField* AField) {
  if (!AField) return Field(std::string(), 'C', 10);
  const std::string& name = AField->FieldName;
  switch (AField->DataType()) {
    case ftString:
    case ftFixedChar:
      return TextField(name, AField->DataSize());
    case ftWideString:
      return TextField(name, 2 * AField->Size());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return Field(name, 'C', 11);
    case ftLargeint:
      return Field(name, 'C', 20);
    case ftBoolean:
      return Field(name, 'L', 1);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return Field(name, 'C', 20);
    case ftDate:
      return Field(name, 'C', 12);
    case ftDateTime:
    case ftTimeStamp:
      return Field(name, 'C', 19);
    case ftTime:
      return Field(name, 'T', 8);
    case ftMemo:
    case ftFmtMemo:
      return Field(name, 'M', 10);
    case ftGuid:
      return Field(name, 'C', 38);
    default:
      return Field(name, 'C', 10);
  }
}

namespace {

// The field list: one entry per visible column, in column index order.
void BuildFieldList(TcxGridDBBandedTableView* AView, std::vector<TExportColumn>& AColumns,
                    std::vector<TDBFFieldStruct>& AFields) {
  // The visible items are listed once (asking each column for its visible
  // place would walk the view once per column).
  const std::vector<TcxCustomGridTableItem*> visible = AView->GetVisibleItems();
  const std::unordered_set<const TcxCustomGridTableItem*> shown(visible.begin(), visible.end());
  for (int i = 0; i < AView->ColumnCount(); ++i) {
    TcxGridDBBandedColumn* column = AView->Columns(i);
    if (!shown.count(column)) continue;  // hidden, or outside the shown bands
    TField* field = column->DataBinding()->Field();
    TDBFFieldStruct entry = FieldToDBFField(field);
    // (appending to a one-letter string, not "F" + ..., avoids a GCC 12
    // -Wrestrict false positive in optimised builds)
    entry.FieldName.assign(1, 'F').append(std::to_string(AFields.size()));
    AColumns.push_back(TExportColumn{field, entry.FieldName});
    AFields.push_back(entry);
  }
}

}  // namespace

std::vector<std::string> DBFExportFiles(const std::string& AFileName, TcxGridDBBandedTableView* AView) {
  std::vector<TExportColumn> columns;
  std::vector<TDBFFieldStruct> fields;
  BuildFieldList(AView, columns, fields);
  std::vector<std::string> files = {TXBase::TableFileName(AFileName)};
  if (TXBase::HasMemoField(fields)) files.push_back(TXBase::MemoFileName(files.front()));
  return files;
}

void ExportViewToDBF(const std::string& AFileName, TcxGridDBBandedTableView* AView,
                     const TDBFExportProgress& AProgress) {
  std::vector<TExportColumn> columns;
  std::vector<TDBFFieldStruct> fields;
  BuildFieldList(AView, columns, fields);
  // A table no reader could open is refused before anything is written.
  TXBase::CheckTableLimits(fields);

  // The table (and its memo file) are written under temporary names and
  // replace the old ones only once complete; the old ones stay locked.
  TReplacingFiles output;
  const std::string tablePath = TXBase::TableFileName(AFileName);
  const std::string tableTemp = output.AddFile(tablePath);
  if (TXBase::HasMemoField(fields)) output.AddFile(TXBase::MemoFileName(tablePath));

  auto table = std::make_unique<TXBase>();
  table->SetFilename(tableTemp);
  table->CreateTable(tableTemp, fields);
  if (!table->Active()) table->SetActive(true);
  // Nobody sees the temporary file before it is complete: the records go to
  // it in large writes rather than three small ones each.
  table->SetBuffered(true);

  TDataSource* source = AView->DataController()->DataSource();
  TDataSet* dataSet = source ? source->DataSet() : nullptr;
  if (!dataSet) throw EDatabaseError("The view has no dataset to export");
  {
    // The dataset is given back as it was found: controls enabled, then its
    // record; after an error, a failure while restoring does not hide it.
    TDataSetPosition position(*dataSet);
    TDisabledControls disabled(*dataSet);
    const int total = dataSet->RecordCount();
    int rows = 0;
    dataSet->First();
    while (!dataSet->Eof()) {
      table->Append();
      table->Last();
      for (const TExportColumn& column : columns)
        if (column.Field) table->SetFieldByName(column.Name, DBFFieldText(*column.Field));
      table->Post();
      Application->ProcessMessages();
      if (AProgress) AProgress(++rows, total);
      dataSet->Next();
    }
  }
  table->SetActive(false);
  table.reset();
  output.Commit();
}

}  // namespace kv
