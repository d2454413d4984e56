// The views a grid command works on: the view of the grid's active level, and
// the same view when it is a data-bound banded table view over an open
// dataset.  Every menu command starts with one of these two tests; a command
// whose test gives nullptr ends quietly.
#pragma once

namespace kv {

class TcxGrid;
class TcxCustomGridView;
class TcxGridDBBandedTableView;

// The view of AGrid's active level; nullptr when there is no grid, no level
// or no view on it.
TcxCustomGridView* ActiveGridView(const TcxGrid* AGrid);

// The active view when its class is exactly TcxGridDBBandedTableView (a
// descendant does not count), its data controller has a data source, the
// source has a dataset and the dataset is active, tested in that order;
// nullptr otherwise.
TcxGridDBBandedTableView* BoundGridView(const TcxGrid* AGrid);

}  // namespace kv
