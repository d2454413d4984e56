// The table view as a list of records, for providers that write one
// (IcxRecordListFormat): its fields are the columns the records are grouped
// by that the view does not show, then the visible columns in the order of
// the headers.  Bands, group rows, previews, footers and details have no
// place in such a list; the base writes it (WriteRecordList).
#include <algorithm>
#include <vector>

#include "export/TableViewExport.h"
#include "gridpack/EditProperties.h"
#include "gridpack/GridRecords.h"
#include "gridpack/Styles.h"
#include "gridpack/TableView.h"
#include "gridpack/TableViewInfo.h"

namespace kv {

std::vector<TcxCustomGridTableItem*> TcxGridTableViewExport::RecordListItems() const {
  const std::vector<TcxCustomGridTableItem*> shown = TableView()->GetVisibleItems();
  std::vector<TcxCustomGridTableItem*> items;
  items.reserve(shown.size() + 4);
  for (TcxCustomGridTableItem* grouped : TableView()->GetGroupingItems())
    if (std::find(shown.begin(), shown.end(), grouped) == shown.end()) items.push_back(grouped);
  items.insert(items.end(), shown.begin(), shown.end());
  return items;
}

}  // namespace kv
