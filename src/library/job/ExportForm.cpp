// Building the export form: data, grid, levels, views.
#include "library/job/ExportForm.h"

#include "gridpack/DBBandedTableView.h"
#include "gridpack/DBCardView.h"
#include "gridpack/DBChartView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/Grid.h"
#include "load/CsvLoader.h"
#include "load/SqliteLoader.h"
#include "platform/data/MemDataSet.h"
#include "platform/system/CodePage.h"
#include "platform/system/Files.h"

namespace kv::app {

namespace {

// "data/sales.csv" gives "sales": the extension is cut from the file name, not from the whole
// path.
std::string BaseName(const std::string& AFileName) {
  std::string name = ExtractFileName(AFileName);
  std::string ext = ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

// A dataset of the form (in ADataSet) holding the data ARequest names: its
// CSV file, its table or its query; returns the dataset's new data source.
TDataSource* LoadData(TComponent& AForm, const TExportOptions& ARequest, const TLoadProgress& AProgress,
                      TMemDataSet*& ADataSet) {
  // The dataset is created and handed back before loading, so the caller's pointer is set even
  // when the load throws; the form owns and frees it.
  ADataSet = new TMemDataSet(&AForm);
  if (!ARequest.Csv.empty()) {
    const int codePage = EncodingCodePage(ARequest.Encoding);
    try {
      LoadCsvFile(ARequest.Csv, *ADataSet, AProgress, codePage);
    } catch (const EDatabaseError& e) {
      // A spreadsheet on a Chinese system saves CSV in GBK: say how to read it.
      if (codePage == CP_UTF8 && e.Message().find("is not valid UTF-8") != std::string::npos)
        throw EDatabaseError(e.Message() + " (a CSV file in GBK needs --encoding gbk)");
      throw;
    }
  } else if (!ARequest.Table.empty())
    LoadSqliteTable(ARequest.Database, ARequest.Table, *ADataSet, AProgress);
  else
    LoadSqliteQuery(ARequest.Database, ARequest.Query, *ADataSet, AProgress);
  auto* source = new TDataSource(&AForm);
  source->SetDataSet(ADataSet);
  return source;
}

// A data-bound view of the layout's kind, owned by the form, on ASource.
TcxCustomGridView* NewView(TComponent& AForm, const TLayout* ALayout, TDataSource* ASource) {
  // No layout, or a layout of any other kind, gives a data-bound banded table view.
  if (ALayout && ALayout->View == TLayoutViewKind::Chart) {
    auto* view = new TcxGridDBChartView(&AForm);
    view->DataController()->SetDataSource(ASource);
    return view;
  }
  if (ALayout && ALayout->View == TLayoutViewKind::Card) {
    auto* view = new TcxGridDBCardView(&AForm);
    view->DataController()->SetDataSource(ASource);
    return view;
  }
  if (ALayout && ALayout->View == TLayoutViewKind::Table) {
    auto* view = new TcxGridDBTableView(&AForm);
    view->DataController()->SetDataSource(ASource);
    return view;
  }
  auto* view = new TcxGridDBBandedTableView(&AForm);
  view->DataController()->SetDataSource(ASource);
  return view;
}

// Dispatches on the view's real type; NewView makes a chart or card view only from a layout, so
// ALayout is set on those two paths. The card test uses TcxGridCardView, which takes in the
// data-bound card view.
void BuildView(TcxCustomGridView& AView, const TLayout* ALayout, const std::string& ALayoutName,
               const TDataSet& ADataSet, TComponent& AForm, const std::string& ACaption, const std::string& APlace) {
  if (auto* chart = dynamic_cast<TcxGridDBChartView*>(&AView))
    ApplyChartLayout(*ALayout, ALayoutName, *chart, ADataSet);
  else if (auto* cards = dynamic_cast<TcxGridCardView*>(&AView))
    ApplyCardLayout(*ALayout, ALayoutName, *cards, ADataSet, AForm, APlace);
  else if (ALayout)
    ApplyLayout(*ALayout, ALayoutName, static_cast<TcxGridTableView&>(AView), ADataSet, AForm, ACaption, APlace);
  else
    ApplyDefaultLayout(static_cast<TcxGridTableView&>(AView), ADataSet, ACaption);
}

// Every name of a ";"-separated key list must be a field of the data.
void CheckKeyFields(const std::string& AList, const TDataSet& ADataSet, const std::string& AWhere) {
  // Each name SplitKeyNames yields is looked up; the first one missing raises an error prefixed
  // with AWhere.
  for (const std::string& name : SplitKeyNames(AList))
    if (!ADataSet.FindField(name)) throw Exception(AWhere + "the data has no field \"" + name + "\"");
}

// A key list with its names trimmed, as the data controller matches them.
std::string KeyList(const std::string& AList) {
  std::string result;
  // Names "ID" and "Code" give "ID;Code", with no separator before the first name.
  for (const std::string& name : SplitKeyNames(AList)) result += (result.empty() ? "" : ";") + name;
  return result;
}

}  // namespace

std::string DataCaption(const TExportOptions& ARequest) {
  if (!ARequest.Csv.empty()) return BaseName(ARequest.Csv);
  if (!ARequest.Table.empty()) return ARequest.Table;
  // A query has no file or table name, so it gets this fixed caption.
  return "查询";
}

TExportForm::TExportForm(const TExportOptions& ARequest, const TLayout* ALayout, const TLoadProgress& AProgress) {
  FForm.Name = "ExportForm";
  // The data is loaded before the grid and view are made, since the layout is applied against the
  // loaded fields.
  TDataSource* source = LoadData(FForm, ARequest, AProgress, FDataSet);
  FGrid = new TcxGrid(&FForm);
  FView = NewView(FForm, ALayout, source);
  FGrid->Levels()->Add()->SetGridView(FView);
  // The main view's place is "", so its messages name no place inside the layout.
  BuildView(*FView, ALayout, ARequest.Layout, *FDataSet, FForm, DataCaption(ARequest), "");
  // A detail level exists only when there is a layout that declares one.
  if (ALayout && ALayout->Detail) BuildDetail(ARequest, *ALayout->Detail, AProgress);
}

void TExportForm::BuildDetail(const TExportOptions& ARequest, const TLayoutDetail& ADetail,
                              const TLoadProgress& AProgress) {
  const std::string where = "layout " + ARequest.Layout + ": detail: ";
  TExportOptions detail;  // the detail data, as a request of its own
  if (!ADetail.Csv.empty()) {
    detail.Csv = ADetail.Csv;
    detail.Encoding = ARequest.Encoding;
    // A relative detail CSV path is taken from the layout file's folder: layout "cfg/sales.json"
    // and csv "lines.csv" give the absolute path of cfg/lines.csv. A path starting with PathDelim
    // is kept as it is.
    if (detail.Csv[0] != PathDelim) detail.Csv = ExtractFilePath(ExpandFileName(ARequest.Layout)) + detail.Csv;
  } else {
    // An empty Table means the detail names a query, and the message says so.
    if (ARequest.Database.empty())
      throw Exception(where + (ADetail.Table.empty() ? "\"query\"" : "\"table\"") +
                      " reads the --db database; with --csv give the detail data as \"csv\"");
    detail.Database = ARequest.Database;
    detail.Table = ADetail.Table;
    detail.Query = ADetail.Query;
  }
  // The master key is checked against the main data before the detail loads, so a bad key fails
  // without loading anything; the detail key can only be checked once its data is loaded.
  CheckKeyFields(ADetail.MasterKey, *FDataSet, where + "\"masterKey\": ");
  TDataSource* source = LoadData(FForm, detail, AProgress, FDetailDataSet);
  CheckKeyFields(ADetail.DetailKey, *FDetailDataSet, where + "\"detailKey\": ");
  const TLayout* layout = ADetail.Layout.empty() ? nullptr : &ADetail.Layout.front();
  // The parser allows no chart as a detail level: its view is table-kind.
  FDetailView = static_cast<TcxCustomGridTableView*>(NewView(FForm, layout, source));
  auto* controller = dynamic_cast<TcxDBDataController*>(FDetailView->DataController());
  controller->DetailKeyFieldNames = KeyList(ADetail.DetailKey);
  controller->MasterKeyFieldNames = KeyList(ADetail.MasterKey);
  // The detail level is added under the grid's first top level, so it becomes the child of the
  // main view's level.
  TcxGridLevel* level = FGrid->Levels()->Items(0)->Add();
  // A caption from the layout comes first; otherwise the detail data's own caption is used.
  level->Caption = ADetail.Caption.value_or(DataCaption(detail));
  level->SetGridView(FDetailView);
  // The place "detail: layout: " prefixes the detail layout's errors, so they read apart from the
  // main layout's.
  BuildView(*FDetailView, layout, ARequest.Layout, *FDetailDataSet, FForm, DataCaption(detail), "detail: layout: ");
}

}  // namespace kv::app
