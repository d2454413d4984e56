// The table view laid out as a list of records, for providers that write one
// (IcxRecordListFormat): a row of column captions, then one row per data
// record, each visible column in a cell of its own.  Bands, group rows,
// previews, footers and details have no place in such a list.
#include <algorithm>
#include <vector>

#include "export/TableViewExport.h"
#include "gridpack/EditProperties.h"
#include "gridpack/GridRecords.h"
#include "gridpack/Styles.h"
#include "gridpack/TableViewInfo.h"

namespace kv {

void TcxGridTableViewExport::LayOutRecordList() {
  TcxGridTableViewInfo* info = TableViewInfo();
  const TcxGridHeaderViewInfo& header = info->HeaderViewInfo();
  const int rowHeight = std::max(info->DataRowHeight(), 1);
  FDataRowHeight = rowHeight;
  FBaseRowHeight = rowHeight;

  // The columns side by side, each as wide as its header.
  std::vector<int> lefts;
  lefts.reserve(static_cast<size_t>(header.Count()) + 1);
  int x = 0;
  for (int i = 0; i < header.Count(); ++i) {
    const TcxGridColumnHeaderViewInfo& cell = header.Items(i);
    lefts.push_back(x);
    x += std::max(cell.Bounds().Width(), 1);
    TcxExportVisualItem* item = AddTextItem(TRect{lefts.back(), 0, x, rowHeight}, cell.Text(), false, clBtnShadow,
                                            cxBorderSidesAll, cell.AlignmentHorz(), cell.Params());
    item->SetSourceObject(TcxExportObjectRef::Column(cell.Column()));
  }
  lefts.push_back(x);
  FDataWidth = x;

  int top = rowHeight;
  int done = 0;
  for (TcxCustomGridRecord* record : FExportRecords) {
    ReportRecordsLaidOut(done++);
    if (!dynamic_cast<TcxGridDataRow*>(record)) continue;  // group rows
    for (int i = 0; i < header.Count(); ++i) {
      TcxGridColumn* column = header.Items(i).Column();
      TcxViewParams params;
      TableView()->Styles()->GetContentParams(record, column, params);
      const int style = DataCellStyle(static_cast<size_t>(i), params, column->GetProperties(record)->Alignment.Horz);
      AddDataItem(TRect{lefts[size_t(i)], top, lefts[size_t(i) + 1], top + rowHeight}, style, record, column);
    }
    top += rowHeight;
  }
}

}  // namespace kv
