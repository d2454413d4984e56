// The entry points and the choice of the exporter class.
#include "export/GridExport.h"

#include "export/BandedTableViewExport.h"
#include "export/CardViewExport.h"
#include "export/ChartViewExport.h"
#include "export/TableViewExport.h"
#include "export/core/ExportProvider.h"
#include "gridpack/BandedTableView.h"
#include "gridpack/CardView.h"
#include "gridpack/ChartView.h"
#include "gridpack/Grid.h"
#include "gridpack/TableView.h"
#include "platform/data/ScopeGuards.h"
#include "platform/system/Files.h"

namespace kv {

namespace {

// The exporter classes by view class, tested in order (descendants match):
// banded table views before the table views they descend from.
struct TExporterEntry {
  bool (*Matches)(TcxCustomGridView* AView);
  TcxGridExportClass (*Class)();
};

const TExporterEntry kExporters[] = {
    {[](TcxCustomGridView* AView) { return dynamic_cast<TcxGridBandedTableView*>(AView) != nullptr; },
     &TcxGridBandedTableViewExport::Class},
    {[](TcxCustomGridView* AView) { return dynamic_cast<TcxGridTableView*>(AView) != nullptr; },
     &TcxGridTableViewExport::Class},
    {[](TcxCustomGridView* AView) { return dynamic_cast<TcxGridCardView*>(AView) != nullptr; },
     &TcxGridCardViewExport::Class},
    {[](TcxCustomGridView* AView) { return dynamic_cast<TcxGridChartView*>(AView) != nullptr; },
     &TcxGridChartViewExport::Class},
};

}  // namespace

TcxGridExportClass ExporterClassFor(TcxCustomGridView* AView) {
  if (AView) {
    for (const TExporterEntry& entry : kExporters)
      if (entry.Matches(AView)) return entry.Class();
  }
  RaiseGridExportError(scxNotExistGridView);
}

void SaveGridAs(const std::string& AFileName, int AExportKind, TcxGrid* AGrid, bool AExpand, bool ASaveAll,
                bool AUseNativeFormat, const std::string& ASeparator, const std::string& ABeginString,
                const std::string& AEndString, const std::string& AFileExt, const TcxGridExportOptions& AOptions) {
  if (!AGrid || !AGrid->ActiveLevel()) return;
  std::string fileName = AFileExt.empty() ? AFileName : ChangeFileExt(AFileName, "." + AFileExt);
  // The exporter runs on the active level's view, with the class that view
  // asks for.  When the focused view is that view this is the focused view's
  // class; a focused view of another kind (a detail view) must not choose,
  // as its exporter would run on a view it was not made for.  No view at
  // all raises scxNotExistGridView.
  TcxCustomGridView* view = AGrid->ActiveLevel()->GridView();
  TcxGridExportClass exporterClass = ExporterClassFor(view);
  std::unique_ptr<TcxGridCustomExport> exporter = exporterClass->Create(fileName, AExportKind, view, AGrid, nullptr);
  exporter->FAllRecords = ASaveAll;
  exporter->FExpandRecords = AExpand;
  exporter->FNativeValues = AUseNativeFormat;
  exporter->SetOptions(AOptions);
  if (auto* textFormat = dynamic_cast<IcxTextFormat*>(exporter->ExportProvider().get())) {
    textFormat->PutFormatText(ASeparator);
    textFormat->PutFormatText(ABeginString);
    textFormat->PutFormatText(AEndString);
  }
  // The exporter goes before the grid's update lock ends.
  TcxGridUpdateLock lock(*AGrid);
  TCleanup freeExporter([&exporter] { exporter.reset(); });
  exporter->Execute();
}

void SaveGridAsXLS(const std::string& AFileName, TcxGrid* AGrid, bool AExpand, bool ASaveAll, bool AUseNativeFormat,
                   const std::string& AFileExt) {
  SaveGridAs(AFileName, cxExportToExcel, AGrid, AExpand, ASaveAll, AUseNativeFormat, "", "", "", AFileExt);
}

void SaveGridAsHTML(const std::string& AFileName, TcxGrid* AGrid, bool AExpand, bool ASaveAll,
                    const std::string& AFileExt) {
  SaveGridAs(AFileName, cxExportToHtml, AGrid, AExpand, ASaveAll, false, "", "", "", AFileExt);
}

void SaveGridAsXML(const std::string& AFileName, TcxGrid* AGrid, bool AExpand, bool ASaveAll,
                   const std::string& AFileExt) {
  SaveGridAs(AFileName, cxExportToXml, AGrid, AExpand, ASaveAll, false, "", "", "", AFileExt);
}

void SaveGridAsText(const std::string& AFileName, TcxGrid* AGrid, bool AExpand, bool ASaveAll,
                    const std::string& ASeparator, const std::string& ABeginString, const std::string& AEndString,
                    const std::string& AFileExt) {
  SaveGridAs(AFileName, cxExportToText, AGrid, AExpand, ASaveAll, false, ASeparator, ABeginString, AEndString,
             AFileExt);
}

}  // namespace kv
