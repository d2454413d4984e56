// Banded table views: bands, their positions and styles, banded columns and
// their positions, the view's band options and style slots.
#include "gridpack/BandedTableView.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gridpack/BandedTableViewInfo.h"
#include "gridpack/DataController.h"
#include "platform/system/Exceptions.h"

namespace kv {

namespace {

// Removes only the first occurrence and does nothing when the value is absent.
template <class T>
void EraseValue(std::vector<T*>& AList, const T* AValue) {
  auto it = std::find(AList.begin(), AList.end(), AValue);
  if (it != AList.end()) AList.erase(it);
}

// Position of the first match, or -1 when the value is not in the list.
template <class T>
int IndexIn(const std::vector<T*>& AList, const T* AValue) {
  auto it = std::find(AList.begin(), AList.end(), AValue);
  return it == AList.end() ? -1 : static_cast<int>(it - AList.begin());
}

// Inserts at AIndex, clamped to the list (a value beyond the last: last).
template <class T>
void InsertClamped(std::vector<T*>& AList, T* AValue, int AIndex) {
  // A negative AIndex inserts at 0 and one beyond the end appends: with size 3 and AIndex 7, at is
  // 3.
  size_t at = std::min(static_cast<size_t>(std::max(AIndex, 0)), AList.size());
  AList.insert(AList.begin() + static_cast<std::ptrdiff_t>(at), AValue);
}

}  // namespace

// --- TcxGridBandPosition -------------------------------------------------------------

TcxGridBand* TcxGridBandPosition::Band() const { return FBand->FParent; }

// Moves the band to the end of its new parent's children, or to the end of the root list when
// AParent is null. Contains rejects the band itself and every band beneath it as the new parent.
// Setting the current parent returns early and leaves the band's place among its siblings
// unchanged.
void TcxGridBandPosition::SetBand(TcxGridBand* AParent) {
  if (AParent == FBand->FParent) return;
  if (AParent && (AParent->FView != FBand->FView || FBand->Contains(AParent)))
    throw EInvalidOperation("A band cannot be placed inside itself or in another view");
  EraseValue(FBand->Siblings(), FBand);
  FBand->FParent = AParent;
  FBand->Siblings().push_back(FBand);
  // A band holds child bands or columns: the columns of the new parent move
  // into the band placed in it (or, when that one holds child bands, into
  // its first band at the bottom), row by row after its own.
  if (AParent && !AParent->FRows.empty()) {
    // Walks down through first children to the leftmost band at the bottom, the only kind that may
    // hold columns.
    TcxGridBand* target = FBand;
    while (!target->FChildBands.empty()) target = target->FChildBands.front();
    // Clearing after the move leaves AParent with no rows, because a band holds child bands or
    // columns but never both.
    std::vector<std::vector<TcxGridBandedColumn*>> rows = std::move(AParent->FRows);
    AParent->FRows.clear();
    // Only the appended rows are renumbered. If target had 2 rows and 3 arrive, rows 2 to 4 get
    // new row numbers.
    const size_t firstNew = target->FRows.size();
    for (auto& row : rows) {
      for (TcxGridBandedColumn* column : row) column->Position().FBand = target;
      target->FRows.push_back(std::move(row));
    }
    target->Renumber(firstNew);
  }
}

// The parent's index in the view's flat band list, in creation order, not among siblings. A root
// band gives -1.
int TcxGridBandPosition::BandIndex() const {
  return FBand->FParent ? FBand->FView->Bands()->IndexOf(FBand->FParent) : -1;
}

// A negative value makes the band a root. An index past the list raises through Items.
void TcxGridBandPosition::SetBandIndex(int AValue) {
  SetBand(AValue < 0 ? nullptr : FBand->FView->Bands()->Items(AValue));
}

// The band's place among its siblings (the parent's children, or the view's root bands).
int TcxGridBandPosition::ColIndex() const { return IndexIn(FBand->Siblings(), FBand); }

// Re-inserts at the clamped place, so a value past the end moves the band to the end.
void TcxGridBandPosition::SetColIndex(int AValue) {
  std::vector<TcxGridBand*>& siblings = FBand->Siblings();
  EraseValue(siblings, FBand);
  InsertClamped(siblings, FBand, AValue);
}

// --- TcxGridBand ---------------------------------------------------------------------

TcxGridBand::TcxGridBand(TcxGridBandedTableView* AView)
    : FView(AView), FStyles(std::make_unique<TcxGridBandStyles>(this)) {}

TcxGridBand::~TcxGridBand() = default;

int TcxGridBand::Index() const { return FView->Bands()->IndexOf(this); }

// Only the root band's setting counts: a nested band's own FFixedKind is ignored.
TcxGridBandFixedKind TcxGridBand::FixedKind() const { return RootBand()->FFixedKind; }

TcxGridBand* TcxGridBand::RootBand() const {
  const TcxGridBand* band = this;
  while (band->FParent) band = band->FParent;
  return const_cast<TcxGridBand*>(band);
}

// False as soon as the band or any ancestor is hidden.
bool TcxGridBand::ActuallyVisible() const {
  for (const TcxGridBand* band = this; band; band = band->FParent)
    if (!band->FVisible) return false;
  return true;
}

// A band contains itself: with AOther == this, the first check of up succeeds.
bool TcxGridBand::Contains(const TcxGridBand* AOther) const {
  // Two searches in step: up from AOther through its parents, and down
  // through this band's tree.  Either answers alone; stepping both ends with
  // the shorter, so that building a long chain of bands (each placed into
  // the deepest one, or each taking the chain so far) stays linear.
  const TcxGridBand* up = AOther;
  std::vector<const TcxGridBand*> down{this};
  for (;;) {
    if (!up) return false;
    if (up == this) return true;
    up = up->FParent;
    // The downward search has seen the whole subtree without meeting AOther.
    if (down.empty()) return false;
    const TcxGridBand* band = down.back();
    down.pop_back();
    if (band == AOther) return true;
    down.insert(down.end(), band->FChildBands.begin(), band->FChildBands.end());
  }
}

TcxGridBand* TcxGridBand::ChildBands(int AIndex) const {
  if (AIndex < 0 || AIndex >= ChildBandCount()) RaiseListIndexError(AIndex);
  return FChildBands[static_cast<size_t>(AIndex)];
}

int TcxGridBand::ColumnCount() const {
  size_t count = 0;
  for (const auto& row : FRows) count += row.size();
  return static_cast<int>(count);
}

const std::vector<TcxGridBandedColumn*>& TcxGridBand::RowColumns(int ARowIndex) const {
  if (ARowIndex < 0 || ARowIndex >= RowCount()) RaiseListIndexError(ARowIndex);
  return FRows[static_cast<size_t>(ARowIndex)];
}

// The index counts across rows in order. With rows of 2 and 3 columns, index 3 is the second
// column of the second row. A negative or too large index raises with the leftover count.
TcxGridBandedColumn* TcxGridBand::Columns(int AIndex) const {
  if (AIndex >= 0)
    for (const auto& row : FRows) {
      if (static_cast<size_t>(AIndex) < row.size()) return row[static_cast<size_t>(AIndex)];
      AIndex -= static_cast<int>(row.size());
    }
  RaiseListIndexError(AIndex);
}

// Post-order walk. A band with visible child bands takes the largest line count among them. A band
// without them sums, over its rows, the largest LineCount of that row's visible columns, so rows
// of {2, 1} and {1} give 3. Hidden child bands are skipped.
int TcxGridBand::LineCount() const {
  // Bands may nest thousands deep: the tree is walked with a stack of our
  // own, children before their parent, never on the call stack.
  std::unordered_map<const TcxGridBand*, int> known;
  std::vector<std::pair<const TcxGridBand*, bool>> pending{{this, false}};  // band, children pushed
  while (!pending.empty()) {
    // The band is read by index before children are pushed, because emplace_back may reallocate
    // and invalidate references into pending.
    const size_t top = pending.size() - 1;
    const TcxGridBand* band = pending[top].first;
    if (!pending[top].second) {
      pending[top].second = true;
      for (const TcxGridBand* child : band->FChildBands)
        if (child->FVisible) pending.emplace_back(child, false);
      continue;
    }
    pending.pop_back();
    int lines = 0;
    bool hasChildren = false;
    for (const TcxGridBand* child : band->FChildBands)
      if (child->FVisible) {
        hasChildren = true;
        // Each child was pushed above its parent and so was popped and counted first.
        lines = std::max(lines, known[child]);
      }
    if (!hasChildren)
      for (const auto& row : band->FRows) {
        int rowLines = 0;
        for (const TcxGridBandedColumn* column : row)
          if (column->Visible()) rowLines = std::max(rowLines, column->Position().LineCount());
        lines += rowLines;
      }
    // A band with no visible columns or children still counts as one line.
    known[band] = std::max(lines, 1);
  }
  return known[this];
}

// Root bands live in the view's root list, so this reference covers both cases.
std::vector<TcxGridBand*>& TcxGridBand::Siblings() const {
  return FParent ? FParent->FChildBands : FView->Bands()->FRootBands;
}

// The stored row and column numbers give a direct hit unless they are stale. A column found in no
// row is ignored. A row left empty is removed, and later rows are renumbered.
void TcxGridBand::RemoveColumn(TcxGridBandedColumn* AColumn) {
  // The column's numbers say where it is; a search is the fallback.
  size_t r = static_cast<size_t>(AColumn->Position().FRowIndex);
  size_t c = static_cast<size_t>(AColumn->Position().FColIndex);
  if (r >= FRows.size() || c >= FRows[r].size() || FRows[r][c] != AColumn) {
    for (r = 0; r < FRows.size(); ++r) {
      auto it = std::find(FRows[r].begin(), FRows[r].end(), AColumn);
      if (it == FRows[r].end()) continue;
      c = static_cast<size_t>(it - FRows[r].begin());
      break;
    }
    if (r == FRows.size()) return;
  }
  auto& row = FRows[r];
  row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
  if (row.empty()) {
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(r));
    Renumber(r);
  } else {
    Renumber(r, c);
  }
}

// ARowIndex is clamped to the row count, and an index at or past the end appends one new row. With
// 2 rows, ARowIndex 5 creates row 2, not row 5.
void TcxGridBand::InsertColumn(TcxGridBandedColumn* AColumn, int ARowIndex, int AColIndex) {
  size_t row = std::min(static_cast<size_t>(std::max(ARowIndex, 0)), FRows.size());
  if (row == FRows.size()) FRows.emplace_back();
  // The same clamp that InsertClamped applies, so renumbering starts at the inserted column.
  const size_t at = std::min(static_cast<size_t>(std::max(AColIndex, 0)), FRows[row].size());
  InsertClamped(FRows[row], AColumn, AColIndex);
  Renumber(row, at);
}

// Rewrites the row and column numbers of every column from (ARow, ACol) through the last row, so
// the stored numbers match the vectors again.
void TcxGridBand::Renumber(size_t ARow, size_t ACol) {
  for (size_t r = ARow; r < FRows.size(); ++r)
    for (size_t c = r == ARow ? ACol : 0; c < FRows[r].size(); ++c) {
      TcxGridBandedColumnPosition& position = FRows[r][c]->Position();
      position.FRowIndex = static_cast<int>(r);
      position.FColIndex = static_cast<int>(c);
    }
}

// --- TcxGridBands --------------------------------------------------------------------

TcxGridBands::~TcxGridBands() = default;

// The band is owned by FItems, takes the next index and is appended as a root band.
TcxGridBand* TcxGridBands::Add() {
  FItems.push_back(std::unique_ptr<TcxGridBand>(new TcxGridBand(FView)));
  TcxGridBand* band = FItems.back().get();
  FRootBands.push_back(band);
  return band;
}

int TcxGridBands::IndexOf(const TcxGridBand* ABand) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == ABand) return static_cast<int>(i);
  return -1;
}

TcxGridBand* TcxGridBands::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

// The child bands take the deleted band's place among its siblings in their own order. Deleting B
// from [A, B, C] when B holds [x, y] gives [A, x, y, C]. Later bands' indexes drop by one.
void TcxGridBands::Delete(int AIndex) {
  TcxGridBand* band = Items(AIndex);
  // The child bands take the band's place among its siblings.
  std::vector<TcxGridBand*>& siblings = band->Siblings();
  // Searched from the end: Clear frees the bands last first.
  auto at = std::find(siblings.rbegin(), siblings.rend(), band).base() - 1;
  // Erase returns the position after the removed band, where the children go.
  at = siblings.erase(at);
  for (TcxGridBand* child : band->FChildBands) child->FParent = band->FParent;
  siblings.insert(at, band->FChildBands.begin(), band->FChildBands.end());
  band->FChildBands.clear();
  // The columns stay out of any band, keeping their row and place numbers.
  for (auto& row : band->FRows)
    for (TcxGridBandedColumn* column : row) column->Position().FBand = nullptr;
  band->FRows.clear();
  FItems.erase(FItems.begin() + AIndex);
}

// Deletes from the last index, so no band's index shifts before it is freed.
void TcxGridBands::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

// Left-fixed roots come first, then unfixed, then right-fixed, each group in root-list order.
// Roots [R(right), N, L(left)] come out as [L, N, R].
std::vector<TcxGridBand*> TcxGridBands::OrderedRootBands() const {
  std::vector<TcxGridBand*> ordered;
  ordered.reserve(FRootBands.size());
  for (TcxGridBandFixedKind kind : {fkLeft, fkNone, fkRight})
    for (TcxGridBand* band : FRootBands)
      if (band->FixedKind() == kind) ordered.push_back(band);
  return ordered;
}

int TcxGridBands::RootBandCount() const { return static_cast<int>(FRootBands.size()); }

// RootBands indexes the ordered list, rebuilt on every call, while RootBandCount counts the
// unordered one of the same size.
TcxGridBand* TcxGridBands::RootBands(int AIndex) const {
  if (AIndex < 0 || AIndex >= RootBandCount()) RaiseListIndexError(AIndex);
  return OrderedRootBands()[static_cast<size_t>(AIndex)];
}

// The tallest visible root band. With no visible root bands the result is 0, unlike a single
// band's minimum of 1.
int TcxGridBands::LineCount() const {
  int lines = 0;
  for (const TcxGridBand* band : FRootBands)
    if (band->Visible()) lines = std::max(lines, band->LineCount());
  return lines;
}

// --- TcxGridBandedColumnPosition -----------------------------------------------------------

TcxGridBand* TcxGridBandedColumnPosition::Band() const { return FBand; }

// The column is removed from its old band and then appended at the end of row FRowIndex in the new
// one. That row is clamped, and a new row is created when FRowIndex is past the last. A band that
// holds child bands is refused.
void TcxGridBandedColumnPosition::SetBand(TcxGridBand* ABand) {
  if (ABand == FBand) return;
  if (ABand && ABand->GridView() != FColumn->GridView())
    throw EInvalidOperation("A column can only be placed in a band of its own view");
  if (ABand && !ABand->FChildBands.empty()) throw EInvalidOperation("A band that holds child bands holds no columns");
  if (FBand) FBand->RemoveColumn(FColumn);
  FBand = ABand;
  if (FBand) FBand->InsertColumn(FColumn, FRowIndex, INT_MAX);
}

int TcxGridBandedColumnPosition::BandIndex() const { return FBand ? FColumn->GridView()->Bands()->IndexOf(FBand) : -1; }

void TcxGridBandedColumnPosition::SetBandIndex(int AValue) {
  SetBand(AValue < 0 ? nullptr : FColumn->GridView()->Bands()->Items(AValue));
}

// Without a band only the number is stored, clamped to 0 or more. In a band the column moves
// within its current row. Renumbering starts at the lower of the old and new places: from 4 to 1
// and from 1 to 4 both renumber from 1.
void TcxGridBandedColumnPosition::SetColIndex(int AValue) {
  if (!FBand) {
    FColIndex = std::max(AValue, 0);
    return;
  }
  // Takes FRowIndex to be a valid row of FBand, which Renumber keeps true for placed columns.
  const size_t row = static_cast<size_t>(FRowIndex);
  auto& cells = FBand->FRows[row];
  const size_t from = static_cast<size_t>(FColIndex);
  EraseValue(cells, FColumn);
  InsertClamped(cells, FColumn, AValue);
  FBand->Renumber(row, std::min(from, static_cast<size_t>(std::max(AValue, 0))));
}

// Removing first can delete an emptied row and shift the later ones. With rows 0 to 2 and the
// column alone in row 0, moving it to row 2 leaves rows 0 and 1, and InsertColumn then appends a
// new row 2.
void TcxGridBandedColumnPosition::SetRowIndex(int AValue) {
  AValue = std::max(AValue, 0);
  if (!FBand) {
    FRowIndex = AValue;
    return;
  }
  if (AValue == FRowIndex) return;
  FBand->RemoveColumn(FColumn);
  FBand->InsertColumn(FColumn, AValue, INT_MAX);
}

// --- TcxGridBandedColumn ---------------------------------------------------------------------

TcxGridBandedTableView* TcxGridBandedColumn::GridView() const {
  // The view creates its columns through NewColumn, so this view is a banded one.
  return static_cast<TcxGridBandedTableView*>(TcxGridColumn::GridView());
}

// The line count is always copied. Row and column numbers are copied only while unplaced, because
// for a placed column they belong to its band's rows.
void TcxGridBandedColumn::Assign(const TcxCustomGridTableItem& ASource) {
  TcxGridColumn::Assign(ASource);
  // The band is placed by the view's Assign (bands belong to views); the
  // numbers that do not depend on it are copied here.
  if (auto* source = dynamic_cast<const TcxGridBandedColumn*>(&ASource)) {
    FPosition.FLineCount = source->FPosition.FLineCount;
    if (!FPosition.FBand) {
      FPosition.FRowIndex = source->FPosition.FRowIndex;
      FPosition.FColIndex = source->FPosition.FColIndex;
    }
  }
}

// --- TcxGridBandedTableViewStyles ----------------------------------------------------------------

TcxGridBandedTableViewStyles::TcxGridBandedTableViewStyles(TcxGridBandedTableView* AView)
    : TcxGridTableViewStyles(AView, vsBandedLast + 1) {}

TcxGridBandedTableView* TcxGridBandedTableViewStyles::GridView() const {
  return static_cast<TcxGridBandedTableView*>(TcxGridTableViewStyles::GridView());
}

// Band header and band background default to button-face colours on top of the base defaults.
void TcxGridBandedTableViewStyles::GetDefaultViewParams(int AIndex, TcxViewParams& AParams) const {
  TcxGridTableViewStyles::GetDefaultViewParams(AIndex, AParams);
  if (AIndex == vsBandBackground || AIndex == vsBandHeader) {
    AParams.Color = clBtnFace;
    AParams.TextColor = clBtnText;
  }
}

// Passes, in this order, the style chosen by the band's event, the band's Header style, the style
// chosen by the view's event and the view's BandHeader style. Either event may leave its style
// null, and ABand may be null.
void TcxGridBandedTableViewStyles::GetBandHeaderParams(TcxGridBand* ABand, TcxViewParams& AParams) const {
  TcxStyle* bandEvent = nullptr;
  TcxStyle* viewEvent = nullptr;
  if (ABand && ABand->Styles()->OnGetHeaderStyle) ABand->Styles()->OnGetHeaderStyle(GridView(), ABand, bandEvent);
  if (OnGetBandHeaderStyle) OnGetBandHeaderStyle(GridView(), ABand, viewEvent);
  TcxViewParams defaults;
  GetDefaultViewParams(vsBandHeader, defaults);
  ResolveViewParams({bandEvent, ABand ? ABand->Styles()->Header() : nullptr, viewEvent, BandHeader()}, defaults.Color,
                    defaults.TextColor, defaults.Font, AParams);
}

// The band's own Background style, then the view's BandBackground style.
void TcxGridBandedTableViewStyles::GetBandBackgroundParams(TcxGridBand* ABand, TcxViewParams& AParams) const {
  TcxViewParams defaults;
  GetDefaultViewParams(vsBandBackground, defaults);
  ResolveViewParams({ABand ? ABand->Styles()->Background() : nullptr, BandBackground()}, defaults.Color,
                    defaults.TextColor, defaults.Font, AParams);
}

void TcxGridBandedTableViewStyles::GetBandContentParams(TcxCustomGridRecord* ARecord, TcxGridBand* ABand,
                                                        TcxViewParams& AParams) const {
  // The record's content chain outside the items gives what the band's
  // Content style leaves open.
  TcxViewParams content;
  // A null item asks for the record's content params without any item's styles.
  GetContentParams(ARecord, nullptr, content);
  const TcxStyle* own = ABand ? ABand->Styles()->Content() : nullptr;
  ResolveViewParams({own}, content.Color, content.TextColor, content.Font, AParams);
  // The band's styles give no bitmap, so the record's bitmap is used when none was resolved.
  if (!AParams.Bitmap) AParams.Bitmap = content.Bitmap;
}

void TcxGridBandedTableViewStyles::Assign(const TcxCustomGridTableViewStyles& ASource) {
  TcxGridTableViewStyles::Assign(ASource);
  if (auto* source = dynamic_cast<const TcxGridBandedTableViewStyles*>(&ASource))
    OnGetBandHeaderStyle = source->OnGetBandHeaderStyle;
}

// --- TcxGridBandedTableView ------------------------------------------------------------------------

TcxGridBandedTableView::TcxGridBandedTableView(TComponent* AOwner)
    : TcxGridBandedTableView(AOwner, std::make_unique<TcxGridDataController>()) {}

// The base receives the banded options object, so the static_cast that binds OptionsView is valid.
TcxGridBandedTableView::TcxGridBandedTableView(TComponent* AOwner,
                                               std::unique_ptr<TcxCustomDataController> ADataController)
    : TcxGridTableView(AOwner, std::move(ADataController), std::make_unique<TcxGridBandedTableOptionsView>()),
      OptionsView(static_cast<TcxGridBandedTableOptionsView&>(TcxGridTableView::OptionsView)),
      FBands(std::make_unique<TcxGridBands>(this)) {
  // Replaces the base's styles once the view is fully built.
  SetStyles(std::make_unique<TcxGridBandedTableViewStyles>(this));
}

// Bands are freed explicitly here, before the members declared earlier are destroyed.
TcxGridBandedTableView::~TcxGridBandedTableView() {
  // Records and detail copies refer to the columns; they go before the bands.
  DataController()->DropDetails();
  FBands.reset();
}

// Every column is banded, which makes the static_casts in Columns, CreateColumn and VisibleColumns
// valid.
std::unique_ptr<TcxGridColumn> TcxGridBandedTableView::NewColumn() {
  return std::unique_ptr<TcxGridColumn>(new TcxGridBandedColumn(this));
}

std::unique_ptr<TcxCustomGridView> TcxGridBandedTableView::NewInstance() const {
  return std::make_unique<TcxGridBandedTableView>();
}

TcxGridBandedColumn* TcxGridBandedTableView::Columns(int AIndex) const {
  return static_cast<TcxGridBandedColumn*>(TcxGridTableView::Columns(AIndex));
}

TcxGridBandedColumn* TcxGridBandedTableView::CreateColumn() {
  return static_cast<TcxGridBandedColumn*>(TcxGridTableView::CreateColumn());
}

TcxGridBandedColumn* TcxGridBandedTableView::VisibleColumns(int AIndex) const {
  return static_cast<TcxGridBandedColumn*>(VisibleItems(AIndex));
}

TcxGridBandedTableViewStyles* TcxGridBandedTableView::Styles() const {
  return static_cast<TcxGridBandedTableViewStyles*>(TcxGridTableView::Styles());
}

namespace {

// The visible columns of ABand's tree in display order: child bands in
// order, depth first, with a stack of our own (bands may nest thousands
// deep).
void CollectVisibleColumns(const TcxGridBand* ABand, std::vector<TcxGridBandedColumn*>& AColumns) {
  // Children are pushed last first, so the first child is popped first and depth-first display
  // order holds. A hidden band hides its whole subtree. A band that holds child bands has its rows
  // ignored.
  std::vector<const TcxGridBand*> pending{ABand};
  while (!pending.empty()) {
    const TcxGridBand* band = pending.back();
    pending.pop_back();
    if (!band->Visible()) continue;
    if (band->ChildBandCount() > 0) {
      for (int i = band->ChildBandCount() - 1; i >= 0; --i) pending.push_back(band->ChildBands(i));
      continue;
    }
    for (int r = 0; r < band->RowCount(); ++r)
      for (TcxGridBandedColumn* column : band->RowColumns(r))
        if (column->Visible()) AColumns.push_back(column);
  }
}

}  // namespace

// Rebuilt on every call, so VisibleItemCount, VisibleItems and VisibleIndexOf each walk the whole
// band tree. Columns in no band are never listed.
std::vector<TcxGridBandedColumn*> TcxGridBandedTableView::GetVisibleColumns() const {
  std::vector<TcxGridBandedColumn*> columns;
  // After the destructor resets FBands, the list is empty.
  if (!FBands) return columns;
  for (TcxGridBand* band : FBands->OrderedRootBands()) CollectVisibleColumns(band, columns);
  return columns;
}

std::vector<TcxCustomGridTableItem*> TcxGridBandedTableView::GetVisibleItems() const {
  std::vector<TcxGridBandedColumn*> columns = GetVisibleColumns();
  return std::vector<TcxCustomGridTableItem*>(columns.begin(), columns.end());
}

int TcxGridBandedTableView::VisibleItemCount() const { return static_cast<int>(GetVisibleColumns().size()); }

TcxCustomGridTableItem* TcxGridBandedTableView::VisibleItems(int AIndex) const {
  std::vector<TcxGridBandedColumn*> columns = GetVisibleColumns();
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= columns.size()) RaiseListIndexError(AIndex);
  return columns[static_cast<size_t>(AIndex)];
}

// Cheap checks reject hidden or unplaced columns before the list is built.
int TcxGridBandedTableView::VisibleIndexOf(const TcxCustomGridTableItem* AItem) const {
  auto* column = dynamic_cast<const TcxGridBandedColumn*>(AItem);
  if (!column || !column->Visible() || !column->Position().Band() || !column->Position().Band()->ActuallyVisible())
    return -1;
  std::vector<TcxGridBandedColumn*> columns = GetVisibleColumns();
  return IndexIn(columns, column);
}

// The column leaves its band's rows before the base removes it, so no band keeps a pointer to it.
void TcxGridBandedTableView::ItemRemoving(TcxCustomGridTableItem* AItem) {
  auto* column = static_cast<TcxGridBandedColumn*>(AItem);
  if (TcxGridBand* band = column->Position().Band()) band->RemoveColumn(column);
  column->Position().FBand = nullptr;
  TcxGridTableView::ItemRemoving(AItem);
}

TcxGridBandedTableViewInfo* TcxGridBandedTableView::ViewInfo() const {
  return static_cast<TcxGridBandedTableViewInfo*>(TcxCustomGridTableView::ViewInfo());
}

std::unique_ptr<TcxCustomGridTableViewInfo> TcxGridBandedTableView::CreateViewInfo() const {
  return std::make_unique<TcxGridBandedTableViewInfo>(this);
}

// Clearing would also destroy the source's own bands if the source were this view, hence the early
// return. Clearing before the base Assign detaches every column from the old bands.
void TcxGridBandedTableView::Assign(const TcxCustomGridTableView& ASource) {
  if (&ASource == this) return;
  FBands->Clear();
  TcxGridTableView::Assign(ASource);
  auto* source = dynamic_cast<const TcxGridBandedTableView*>(&ASource);
  if (!source) return;
  OptionsView = source->OptionsView;
  // Bands in index order, then their places in the tree, then the columns
  // row by row, so that every order is the source's.
  const TcxGridBands& from = *source->Bands();
  // Copies are created in the source's index order, so copy i matches source band i.
  for (int i = 0; i < from.Count(); ++i) {
    const TcxGridBand* band = from.Items(i);
    TcxGridBand* copy = FBands->Add();
    copy->FCaption = band->FCaption;
    copy->HeaderAlignmentHorz = band->HeaderAlignmentHorz;
    copy->FVisible = band->FVisible;
    copy->FFixedKind = band->FFixedKind;
    copy->FWidth = band->FWidth;
    copy->FStyles->AssignSlots(*band->FStyles);
    copy->FStyles->OnGetHeaderStyle = band->FStyles->OnGetHeaderStyle;
  }
  // Each source band's copy, looked up at once (not by searching the list
  // per band: a view may hold thousands of bands).
  std::unordered_map<const TcxGridBand*, TcxGridBand*> copies;
  copies.reserve(static_cast<size_t>(from.Count()));
  for (int i = 0; i < from.Count(); ++i) copies.emplace(from.Items(i), FBands->Items(i));
  // A null parent maps to null. at() throws for a band missing from the source list.
  auto map = [&](const TcxGridBand* ABand) { return ABand ? copies.at(ABand) : nullptr; };
  // Add appended every copy as a root, so the root list is rebuilt to the source's.
  FBands->FRootBands.clear();
  for (const TcxGridBand* root : from.FRootBands) FBands->FRootBands.push_back(map(root));
  for (int i = 0; i < from.Count(); ++i) {
    const TcxGridBand* band = from.Items(i);
    TcxGridBand* copy = FBands->Items(i);
    copy->FParent = map(band->FParent);
    for (const TcxGridBand* child : band->FChildBands) copy->FChildBands.push_back(map(child));
    for (const auto& row : band->FRows) {
      std::vector<TcxGridBandedColumn*> cells;
      for (const TcxGridBandedColumn* column : row) {
        // The column at the same Index in this view, which takes the base Assign to have left
        // columns in the source's order.
        TcxGridBandedColumn* target = Columns(column->Index());
        target->FPosition.FBand = copy;
        cells.push_back(target);
      }
      copy->FRows.push_back(std::move(cells));
    }
    // Sets every placed column's row and column numbers from the copied rows.
    copy->Renumber();
  }
}

}  // namespace kv
