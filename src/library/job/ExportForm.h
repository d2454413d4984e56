// The form an export job builds, as a desktop host holds
// it: the datasets with their data sources, the grid with its level (and a
// detail level), the views with their bands, columns and styles.
#pragma once

#include <string>

#include "library/job/ExportOptions.h"
#include "layout/Layout.h"
#include "load/LoadProgress.h"
#include "platform/system/Components.h"

namespace kv {
class TMemDataSet;
class TcxGrid;
class TcxCustomGridView;
class TcxCustomGridTableView;
}  // namespace kv

namespace kv::app {

class TExportForm {
 public:
  // Loads the data ARequest names and builds the view from ALayout (read
  // from ARequest.Layout; nullptr: the default view).  A layout's detail
  // level loads its own data: a table or query of the same database, or a
  // CSV file named relative to the layout file.  AProgress is told the
  // records read.  Raises the loaders' errors and Exception for a layout
  // that does not fit the data.
  TExportForm(const TExportOptions& ARequest, const TLayout* ALayout, const TLoadProgress& AProgress);

  // The form itself: it owns the data, the grid, the views and their styles,
  // as a desktop host's form does (what SetFormStyle walks).
  TComponent& Form() { return FForm; }
  TcxGrid* Grid() const { return FGrid; }
  // The view of the layout's kind: banded (the default), table, card or chart.
  TcxCustomGridView* View() const { return FView; }
  TMemDataSet* DataSet() const { return FDataSet; }
  // The detail level's view and data; nullptr without a detail level.
  TcxCustomGridTableView* DetailView() const { return FDetailView; }
  TMemDataSet* DetailDataSet() const { return FDetailDataSet; }

 private:
  void BuildDetail(const TExportOptions& ARequest, const TLayoutDetail& ADetail, const TLoadProgress& AProgress);

  TComponent FForm;
  TcxGrid* FGrid = nullptr;
  TcxCustomGridView* FView = nullptr;
  TMemDataSet* FDataSet = nullptr;
  TcxCustomGridTableView* FDetailView = nullptr;
  TMemDataSet* FDetailDataSet = nullptr;
};

// The caption of the data of a request: the table's name, the CSV file's
// name without its extension, or "查询" for a query.
std::string DataCaption(const TExportOptions& ARequest);

}  // namespace kv::app
