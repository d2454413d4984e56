// Column widths fitted to what a column shows: its caption, the texts of its
// first records and, with the footer on, its footer totals, so that a default
// view neither cuts texts nor shows a number or date as "###" in a workbook.
#include <algorithm>

#include "gridpack/DataController.h"
#include "gridpack/DataSummary.h"
#include "gridpack/EditProperties.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableView.h"
#include "layout/Layout.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/TextMetrics.h"

namespace kv::app {

namespace {

// Room beside a text: the cell's margins and its border, and a header's
// room for the sort mark.
constexpr int ContentMargin = 12;
constexpr int HeaderMargin = 16;

const TFont& FontOf(const TcxViewParams& AParams) { return AParams.Font ? *AParams.Font : DefaultFont(); }

// The text a column shows for a record, as the grid's cells show it: the
// record's display text for text editors, else the editor's text of the value.
std::string ShownText(const TcxCustomDataController& AController, int ARecordIndex, TcxGridColumn& AColumn,
                      TcxCustomEditProperties& AProperties) {
  if (AProperties.GetEditValueSource(false) == evsText || ShowsDataDisplayFormat(AColumn, &AProperties))
    return AController.GetDisplayText(ARecordIndex, &AColumn);
  return AProperties.GetDisplayText(AController.GetValue(ARecordIndex, &AColumn), true);
}

}  // namespace

void FitColumnWidths(TcxGridTableView& AView) {
  const TcxCustomDataController& controller = *AView.DataController();
  const int records = std::min(controller.RecordCount(), FittedColumnRecords);
  for (int i = 0; i < AView.ColumnCount(); ++i) {
    TcxGridColumn& column = *AView.Columns(i);
    TcxViewParams header, content;
    AView.Styles()->GetHeaderParams(&column, header);
    AView.Styles()->GetContentParams(nullptr, &column, content);
    int width = TextWidth(FontOf(header), column.Caption()) + HeaderMargin;
    TcxCustomEditProperties* properties = column.GetProperties();
    if (properties) {
      const TFont& font = FontOf(content);
      for (int r = 0; r < records; ++r)
        width = std::max(width, TextWidth(font, ShownText(controller, r, column, *properties)) + ContentMargin);
    }
    if (AView.OptionsView.Footer) {
      const TcxDataSummary& summary = controller.Summary();
      const TcxDataSummaryItems& footer = summary.FooterSummaryItems();
      for (int s = 0; s < footer.Count(); ++s) {
        TcxDataSummaryItem* item = footer.Items(s);
        if (item->ItemLink() != &column) continue;
        TcxViewParams params;
        AView.Styles()->GetFooterCellParams(nullptr, &column, 0, item, params);
        width = std::max(width, TextWidth(FontOf(params), summary.FooterSummaryTexts(s)) + ContentMargin);
      }
    }
    column.SetWidth(std::clamp(width, FittedColumnMinWidth, FittedColumnMaxWidth));
  }
}

}  // namespace kv::app
