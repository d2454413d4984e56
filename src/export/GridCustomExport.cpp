// TcxGridCustomExport: construction, the build pipeline, grid mode, the
// choice of the records to export and the base style.  The area writers and
// the value rules are in GridExportAreas.cpp and GridExportValues.cpp.
#include "export/GridCustomExport.h"

#include "gridpack/CustomTableView.h"
#include "gridpack/DataController.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableViewInfo.h"
#include "platform/data/ScopeGuards.h"

namespace kv {

namespace {


}  // namespace

void TcxGridCustomExport::ReportProgress(TcxExportPhase APhase, int ACount, int ATotal) const {
  // Nothing is reported by a detail exporter, whose FReportsProgress is false, or when no observer
  // was given.
  if (FReportsProgress && FOptions.Progress) FOptions.Progress(APhase, ACount, ATotal);
}

void TcxGridCustomExport::SetOptions(const TcxGridExportOptions& AOptions) {
  FOptions = AOptions;
  // Only a TcxCustomExportProvider takes the provider part of the options; any other provider
  // ignores it.
  if (auto* provider = dynamic_cast<TcxCustomExportProvider*>(FExportProvider.get()))
    provider->ApplyOptions(FOptions.Provider);
  auto* target = dynamic_cast<IcxDisplayFormatTarget*>(FExportProvider.get());
  // FDisplayFormats is worked out again on each call, so it drops to nullptr when the provider no
  // longer uses display formats.
  FDisplayFormats = target && target->UsesDisplayFormats() ? target : nullptr;
}

TcxGridCustomExport::TcxGridCustomExport(const std::string& AFileName, int AExportKind, TcxCustomGridView* AView,
                                         TcxGrid* AGrid, TcxCustomGridTableViewInfo* ALayoutInfo) {
  std::shared_ptr<TcxCustomExportProvider> provider;
  try {
    // Only a stream error is wrapped in EcxGridExport; any other exception from creating the
    // provider passes through unchanged.
    provider = TcxExport::CreateProvider(AExportKind, AFileName);
  } catch (const EStreamError& e) {
    // The file error says which file and why (held by another process,
    // read-only, a missing folder).
    throw EcxGridExport(cxGetResourceString(scxCantCreateExportOutputFile) + " (" + e.Message() + ")");
  }
  FExportProvider = std::dynamic_pointer_cast<IcxExportProvider>(provider);
  // A provider that lacks IcxExportProvider cannot be written to, so construction fails and names
  // the export kind.
  if (!FExportProvider) throw EcxExportData("provider of kind " + std::to_string(AExportKind) + " lacks its interface");
  if (auto* target = dynamic_cast<IcxDisplayFormatTarget*>(provider.get()); target && target->UsesDisplayFormats())
    FDisplayFormats = target;
  // The cell cache is optional; FHasCellCache keeps the result so callers need not test the
  // pointer each time.
  FCellCache = std::dynamic_pointer_cast<IcxCellInternalCache>(provider);
  FHasCellCache = FCellCache != nullptr;
  // Rows whose height equals FBaseRowHeight get no DefineRowHeight call in WriteCells.
  FBaseRowHeight = 19;
  FView = AView;
  FGridControl = AGrid;
  FLayoutInfo = ALayoutInfo;
  FTargetFile = AFileName;
  FExportKind = AExportKind;
}

TcxGridCustomExport::TcxGridCustomExport(TcxGridCustomExport& AMaster, TcxCustomGridView* AView,
                                         TcxCustomGridTableViewInfo* ALayoutInfo)
    : TcxGridCustomExport(AMaster.FTargetFile, AMaster.FExportKind, AView, AMaster.FGridControl, ALayoutInfo) {
  FExpandRecords = AMaster.FExpandRecords;
  FAllRecords = AMaster.FAllRecords;
  FReportsProgress = false;
  // The detail exporter keeps the master's provider settings but gets no observer, and with
  // FReportsProgress false it never reports.
  SetOptions(TcxGridExportOptions{AMaster.FOptions.Provider, nullptr});
}

TcxGridCustomExport::~TcxGridCustomExport() {
  FCellCache.reset();
  // Both members are shared references to the same provider, which is freed once the last
  // reference goes.
  FExportProvider.reset();
}

void TcxGridCustomExport::Execute() {
  Build();
  BeforeFinish();
  // The Finish phase is reported before the provider's Finish call, which writes the file.
  ReportProgress(TcxExportPhase::Finish, 0, -1);
  FExportProvider->Finish();
}

void TcxGridCustomExport::Build() {
  FBuiltCells = false;
  FCellsWritten = 0;
  FPropertiesKinds.clear();
  // Per-build state and the property and currency caches are cleared, so a second Build starts
  // afresh.
  FCurrencyItems.clear();
  // AfterBuild runs on every exit from Build: a normal return, the record-list return or an
  // exception. This ensures grid mode is always restored.
  TCleanup afterBuild([this] { AfterBuild(); });
  BeforeBuild();
  CollectRecords();
  RegisterBaseStyle();
  // The record-list path is taken only when the provider supports it and the exporter opts in
  // through WritesRecordList; there, no layout or scales are used.
  if (auto* list = dynamic_cast<IcxRecordListFormat*>(FExportProvider.get()); list && WritesRecordList()) {
    WriteRecordList(*list);
    return;
  }
  LayOut();
  ReportProgress(TcxExportPhase::LayOut, RecordCount(), RecordCount());
  FColumnScale.Arrange();
  FRowScale.Arrange();
  // If either scale has no interval, no grid is defined and BuiltCells answers false.
  if (FColumnScale.IntervalCount() > 0 && FRowScale.IntervalCount() > 0) {
    FExportProvider->DefineGrid(FColumnScale.IntervalCount(), FRowScale.IntervalCount(), false);
    FBuiltCells = true;
    WriteCells();
    ReportProgress(TcxExportPhase::WriteCells, FCellsWritten, -1);
  }
}

bool TcxGridCustomExport::IsRecordListRecord(TcxCustomGridRecord* ARecord) const {
  return dynamic_cast<TcxGridGroupRow*>(ARecord) == nullptr;
}

void TcxGridCustomExport::WriteRecordList(IcxRecordListFormat& AList) {
  const std::vector<TcxCustomGridTableItem*> items = RecordListItems();
  std::vector<TcxCustomGridRecord*> records;
  records.reserve(FExportRecords.size());
  for (TcxCustomGridRecord* record : FExportRecords)
    if (IsRecordListRecord(record)) records.push_back(record);
  ReportProgress(TcxExportPhase::LayOut, RecordCount(), RecordCount());
  // With no fields, no grid is defined and BuiltCells stays false, although layout progress has
  // already been reported.
  if (items.empty()) return;

  IcxExportProvider& provider = *FExportProvider;
  const int cols = static_cast<int>(items.size());
  // There is a caption row plus one row per list record. For example, 3 fields and 10 records give
  // a grid of 3 columns and 11 rows.
  provider.DefineGrid(cols, static_cast<int>(records.size()) + 1, false);
  FBuiltCells = true;
  // The cells are then written strictly row by row, top to bottom, as this call promises the
  // provider.
  AList.PromiseRowOrder();
  const bool raw = AList.WantsRawValues();
  for (int col = 0; col < cols; ++col) provider.PutText(col, 0, items[static_cast<size_t>(col)]->Caption());
  int row = 1;
  Variant value;
  // The value and the properties are reused for every cell; GetCellValue overwrites both each
  // time.
  TcxCustomEditProperties* properties = nullptr;
  for (TcxCustomGridRecord* record : records) {
    for (int col = 0; col < cols; ++col) {
      TcxCustomGridTableItem* item = items[static_cast<size_t>(col)];
      CountCell();
      if (raw) {
        // Raw values are taken straight from the record by item index, with no display text and no
        // native-value conversion.
        provider.PutValue(col, row, record->Values(item->Index()));
      } else {
        GetCellValue(record, item, value, properties);
        provider.PutValue(col, row, value);
      }
    }
    ++row;
  }
  ReportProgress(TcxExportPhase::WriteCells, FCellsWritten, -1);
}

std::unique_ptr<TcxCustomGridTableViewInfo> TcxGridCustomExport::CreateDetailViewInfo(TcxCustomGridView* AView,
                                                                                      const TRect& ABounds) {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(AView);
  if (!view) return nullptr;
  std::unique_ptr<TcxCustomGridTableViewInfo> info = view->CreateViewInfo();
  // The new layout is calculated from record 0 within ABounds.
  if (info) info->Calculate(0, ABounds);
  return info;
}

void TcxGridCustomExport::BeforeBuild() {
  TcxCustomDataController* controller = DataController();
  // The state is saved for AfterBuild. Only a data-bound controller is switched out of grid mode,
  // after its dataset position has been saved.
  FGridModeWasOn = controller && controller->IsGridMode();
  if (FGridModeWasOn) {
    if (auto* db = dynamic_cast<TcxDBDataController*>(controller)) {
      db->SaveDataSetPos();
      db->DataModeController()->SetGridMode(false);
    }
  }
  // Boundary 0 gives both scales a common origin for every layout.
  FColumnScale.AddBoundary(0);
  FRowScale.AddBoundary(0);
}

void TcxGridCustomExport::AfterBuild() {
  if (!FGridModeWasOn) return;
  // The flag is cleared first, so a second call does nothing.
  FGridModeWasOn = false;
  if (auto* db = dynamic_cast<TcxDBDataController*>(DataController())) {
    // The steps of BeforeBuild run in reverse: grid mode goes back on before the dataset position
    // is restored.
    db->DataModeController()->SetGridMode(true);
    db->RestoreDataSetPos();
  }
}

void TcxGridCustomExport::CollectRecords() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(FView);
  if (!view) return;
  // Once set, FAllRecords stays true. A view with nothing selected or marked exports all of its
  // records.
  FAllRecords = FAllRecords || !ViewHasSelection(FView);
  TcxGridUpdateLock lock(FGridControl);
  TcxGridViewData* data = view->ViewData();
  // Row indexes first: expanding a row inserts rows after it and makes the
  // view data drop its record objects, so the objects are fetched at the end.
  std::vector<int> indexes;
  // RecordCount is read again on each pass, because expanding a row inserts rows after it; those
  // rows are visited too.
  for (int i = 0; i < data->RecordCount();) {
    TcxCustomGridRecord* record = data->Records(i);
    ++i;
    if (FAllRecords || IsRecordMarked(record)) {
      int index = record->Index();
      if (FExpandRecords) record->SetExpanded(true);
      indexes.push_back(index);
    }
  }
  FExportRecords.clear();
  FExportRecords.reserve(indexes.size());
  // Records are fetched again by their saved indexes, after every expansion is done.
  for (int index : indexes) FExportRecords.push_back(data->Records(index));
}

bool TcxGridCustomExport::ViewHasSelection(TcxCustomGridView* AView) const {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(AView);
  if (!view) return false;
  // The controller's count of selected records is checked first; only then are the records scanned
  // for a mark made through an expanded detail.
  if (view->Controller()->SelectedRecordCount() > 0) return true;
  TcxGridViewData* data = view->ViewData();
  for (int i = 0; i < data->RecordCount(); ++i)
    if (IsRecordMarked(data->Records(i))) return true;
  return false;
}

bool TcxGridCustomExport::IsRecordMarked(TcxCustomGridRecord* ARecord) const {
  if (ARecord->Selected()) return true;
  if (!ARecord->Expanded()) return false;
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(ARecord);
  if (!master) return false;
  TcxCustomGridView* detail = master->ActiveDetailGridView();
  // The check recurses through ViewHasSelection, so a selection at any depth of expanded details
  // marks the master row.
  return detail && ViewHasSelection(detail);
}

void TcxGridCustomExport::RegisterBaseStyle() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(FView);
  if (!view) return;
  TcxViewParams params;
  view->Styles()->GetViewParams(TcxCustomGridTableViewStyles::vsBackground, nullptr, nullptr, params);
  // The base style takes the view's background parameters, with clDefault as the border colour, no
  // border sides and left alignment.
  FBaseStyle = StyleFromParams(params, clDefault, 0, taLeftJustify);
  FExportProvider->DefineDefaultStyle(FBaseStyle);
  // The base style is both the provider's default style and a registered one; WriteCells fills
  // every cell with the returned index.
  FBaseStyleIndex = FExportProvider->AddStyle(FBaseStyle);
}

void TcxGridCustomExport::WriteCells() {
  for (int i = 0; i < FColumnScale.IntervalCount(); ++i)
    FExportProvider->DefineColumnWidth(i, FColumnScale.IntervalSize(i));
  for (int i = 0; i < FRowScale.IntervalCount(); ++i) {
    int height = FRowScale.IntervalSize(i);
    // Row heights are defined only where they differ from FBaseRowHeight; column widths are always
    // defined.
    if (height != FBaseRowHeight) FExportProvider->DefineRowHeight(i, height);
  }
  FillCells({0, 0, FColumnScale.IntervalCount(), FRowScale.IntervalCount()}, FBaseStyleIndex, cxBorderSidesAll,
            clDefault);
}

TcxCustomDataController* TcxGridCustomExport::DataController() const {
  return FView ? FView->DataController() : nullptr;
}

TcxCustomGridTableViewInfo* TcxGridCustomExport::LayoutInfo() {
  if (!FLayoutInfo) {
    // The layout is taken from the view only when none was given, and only for a table-kind view;
    // otherwise it stays nullptr.
    if (auto* view = dynamic_cast<TcxCustomGridTableView*>(FView)) FLayoutInfo = view->ViewInfo();
  }
  return FLayoutInfo;
}

}  // namespace kv
