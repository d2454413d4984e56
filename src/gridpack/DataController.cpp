// Data controllers: records, grouping, rows, expansion, selection, details,
// and the data-bound controller's link to its dataset.
#include "gridpack/DataController.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "gridpack/CustomTableView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/Grid.h"
#include "gridpack/GridView.h"
#include "platform/data/DBFields.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"

namespace kv {

namespace {

// Bits kept per record in FRecordFlags, under the record's RecordKey.
enum : uint8_t { rfSelected = 0x01, rfExpanded = 0x02 };

// A row entry: a record index (0 or more) or a data group (-(group + 1)).
constexpr int32_t GroupRow(int AGroup) { return -(AGroup + 1); }
// A negative entry marks a group row. For example, group 0 is stored as -1 and group 4 as -5;
// GroupOfRow(-5) gives 4 back.
constexpr bool IsGroupRow(int32_t ARow) { return ARow < 0; }
constexpr int GroupOfRow(int32_t ARow) { return -ARow - 1; }

// Splits a ";"-separated list of names (blanks around names dropped).
std::vector<std::string> SplitNames(const std::string& ANames) {
  // The loop runs while start is at most the size, so the text after the last ';' is read too. For
  // example, "A; B;" yields "A", "B", then an empty name that is dropped.
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= ANames.size()) {
    size_t end = ANames.find(';', start);
    if (end == std::string::npos) end = ANames.size();
    std::string name = Trim(std::string_view(ANames).substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace

// First and Last index FSorted, not records. Children are indices into FGroups. A group without
// children is a leaf, and its range holds its records.
struct TcxCustomDataController::TDataGroup {
  int Level = 0;
  int Parent = -1;
  int First = 0;  // range of FSorted
  int Last = 0;   // one past the end
  std::vector<int> Children;
  bool Expanded = false;
  bool Selected = false;
};

// The rows in display order, kept in a gap buffer: rows expanded or collapsed
// one after another from top to bottom (as an export that expands every row
// does) move the gap only forward, so each change costs what it inserts.
class TcxCustomDataController::TRowList {
 public:
  // The gap starts empty at the end of the buffer.
  explicit TRowList(std::vector<int32_t> ARows)
      : FBuffer(std::move(ARows)), FGapStart(FBuffer.size()), FGapEnd(FBuffer.size()) {}
  int Count() const { return static_cast<int>(FBuffer.size() - (FGapEnd - FGapStart)); }
  // A logical index before the gap maps directly; one at or after it skips the gap's width. For
  // example, with 10 slots and a gap of [4, 7), index 5 reads slot 8.
  int32_t Get(int AIndex) const {
    size_t i = static_cast<size_t>(AIndex);
    return i < FGapStart ? FBuffer[i] : FBuffer[i + (FGapEnd - FGapStart)];
  }
  // Moves the gap to the insertion point, widens it if it is too narrow, then fills it from its
  // start.
  void Insert(int AIndex, const std::vector<int32_t>& ARows) {
    if (ARows.empty()) return;
    MoveGap(static_cast<size_t>(AIndex));
    if (FGapEnd - FGapStart < ARows.size()) Grow(ARows.size());
    std::copy(ARows.begin(), ARows.end(), FBuffer.begin() + static_cast<ptrdiff_t>(FGapStart));
    FGapStart += ARows.size();
  }
  // Erasing only widens the gap over the removed rows; the buffer never shrinks.
  void Erase(int AIndex, int ACount) {
    if (ACount <= 0) return;
    MoveGap(static_cast<size_t>(AIndex));
    FGapEnd += static_cast<size_t>(ACount);
  }
  // The position of a row entry; -1 when absent.  Linear.
  int Find(int32_t ARow) const {
    for (int i = 0; i < Count(); ++i)
      if (Get(i) == ARow) return i;
    return -1;
  }

 private:
  // Moves the n entries between the target and the gap to the other side of the gap. memmove is
  // used because the source and target can overlap.
  void MoveGap(size_t APos) {
    if (APos < FGapStart) {
      size_t n = FGapStart - APos;
      std::memmove(&FBuffer[FGapEnd - n], &FBuffer[APos], n * sizeof(int32_t));
      FGapStart -= n;
      FGapEnd -= n;
    } else if (APos > FGapStart) {
      size_t n = APos - FGapStart;
      std::memmove(&FBuffer[FGapStart], &FBuffer[FGapEnd], n * sizeof(int32_t));
      FGapStart += n;
      FGapEnd += n;
    }
  }
  // The new size is at least double the old one, or the old size plus what is needed, plus 16. The
  // head goes to the front and the tail to the very end, leaving the whole rest as the gap.
  void Grow(size_t ANeeded) {
    size_t tail = FBuffer.size() - FGapEnd;
    size_t size = std::max(FBuffer.size() * 2, FBuffer.size() + ANeeded) + 16;
    std::vector<int32_t> buffer(size);
    std::copy(FBuffer.begin(), FBuffer.begin() + static_cast<ptrdiff_t>(FGapStart), buffer.begin());
    std::copy(FBuffer.begin() + static_cast<ptrdiff_t>(FGapEnd), FBuffer.end(),
              buffer.end() - static_cast<ptrdiff_t>(tail));
    FGapEnd = size - tail;
    FBuffer.swap(buffer);
  }
  std::vector<int32_t> FBuffer;
  size_t FGapStart;
  size_t FGapEnd;
};

// Made marks that the record's detail views have been built. Views holds one entry per child
// level, in level order; only the views in Owned are freed with the set.
struct TcxCustomDataController::TDetailSet {
  bool Made = false;
  int Active = 0;
  std::vector<TcxCustomGridView*> Views;                  // per detail level (nullptr: none)
  std::vector<std::unique_ptr<TcxCustomGridView>> Owned;  // the copies among them
};

// --- TcxCustomDataController ------------------------------------------------------------

TcxCustomDataController::TcxCustomDataController() : FSummary(std::make_unique<TcxDataSummary>(this)) {}

// DropDetails is a no-op on FDetailsStale and FDetails when nothing was built.
TcxCustomDataController::~TcxCustomDataController() {
  // Details first: they may refer to this controller's view.
  DropDetails();
}

TcxCustomGridTableView* TcxCustomDataController::TableView() const {
  return dynamic_cast<TcxCustomGridTableView*>(FGridView);
}

// Counts each data change, then drops everything loaded.
void TcxCustomDataController::DataChanged() {
  ++FDataChanges;
  DataInvalidated();
}

// Nothing reloads here: the next CheckLoaded or CheckStructure call rebuilds lazily.
void TcxCustomDataController::DataInvalidated() {
  FLoaded = false;
  FStructureValid = false;
  // Detail copies go when next used: this may run inside a dataset
  // notification that walks the links the copies hold.
  FDetailsStale = true;
  ++FRowListVersion;
}

// The records stay loaded; only the groups and rows are rebuilt on next use.
void TcxCustomDataController::StructureChanged() {
  FStructureValid = false;
  ++FRowListVersion;
}

// Const accessors may load, so the caches are filled through const_cast. Stale details are dropped
// even when the records are still loaded. Each reload forces the structure to be rebuilt, because
// group ranges index the old records.
void TcxCustomDataController::CheckLoaded() const {
  if (FDetailsStale) const_cast<TcxCustomDataController*>(this)->DropDetails();
  if (FLoaded) return;
  auto* self = const_cast<TcxCustomDataController*>(this);
  self->FRecordCount = self->LoadRecords();
  self->FLoaded = true;
  self->FStructureValid = false;
}

void TcxCustomDataController::CheckStructure() const {
  CheckLoaded();
  if (!FStructureValid) const_cast<TcxCustomDataController*>(this)->BuildStructure();
}

// Compares against FRecordCount only, so callers run CheckLoaded first, as every caller here does.
void TcxCustomDataController::CheckRecordIndex(int ARecordIndex) const {
  if (ARecordIndex < 0 || ARecordIndex >= FRecordCount) RaiseListIndexError(ARecordIndex);
}

int TcxCustomDataController::RecordCount() const {
  CheckLoaded();
  return FRecordCount;
}

// The index is checked even for a null item, which then reads as null.
Variant TcxCustomDataController::GetValue(int ARecordIndex, const TcxCustomGridTableItem* AItem) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  return AItem ? DoGetValue(ARecordIndex, AItem) : Variant::Null();
}

std::string TcxCustomDataController::GetDisplayText(int ARecordIndex, const TcxCustomGridTableItem* AItem) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  return AItem ? DoGetDisplayText(ARecordIndex, AItem) : std::string();
}

// --- Grouping ------------------------------------------------------------------------

void TcxCustomDataController::BuildStructure() {
  FStructureValid = true;
  ++FRowListVersion;
  FGroupingItems.clear();
  // Grouping happens only when CanGroup allows it and the view is a table view. Otherwise there
  // are no levels, and the rows are the records in index order.
  if (CanGroup())
    if (TcxCustomGridTableView* view = TableView()) FGroupingItems = view->GetGroupingItems();
  const int levels = static_cast<int>(FGroupingItems.size());
  const int n = FRecordCount;
  FSorted.resize(static_cast<size_t>(n));
  std::iota(FSorted.begin(), FSorted.end(), 0);
  // Groups are recreated, so group expansion and selection start afresh. Record flags in
  // FRecordFlags survive.
  FGroups.clear();
  FRecordGroup.assign(static_cast<size_t>(n), -1);
  if (levels > 0) {
    // The grouped values, read once.
    std::vector<std::vector<Variant>> values(static_cast<size_t>(levels));
    for (int l = 0; l < levels; ++l) {
      values[static_cast<size_t>(l)].reserve(static_cast<size_t>(n));
      for (int r = 0; r < n; ++r)
        values[static_cast<size_t>(l)].push_back(DoGetValue(r, FGroupingItems[static_cast<size_t>(l)]));
    }
    // The sort is stable, so records with equal grouped values keep their record order. For
    // example, level-0 values [B, A, B] give FSorted [1, 0, 2].
    std::stable_sort(FSorted.begin(), FSorted.end(), [&](int A, int B) {
      for (int l = 0; l < levels; ++l) {
        int c = VarCompare(values[static_cast<size_t>(l)][static_cast<size_t>(A)],
                           values[static_cast<size_t>(l)][static_cast<size_t>(B)]);
        if (c != 0) return c < 0;
      }
      return false;
    });
    // The group tree, parents before their children.
    auto build = [&](auto&& self, int ALevel, int AFirst, int ALast, int AParent) -> void {
      const auto& v = values[static_cast<size_t>(ALevel)];
      int start = AFirst;
      while (start < ALast) {
        int end = start + 1;
        while (end < ALast && VarEquals(v[static_cast<size_t>(FSorted[static_cast<size_t>(start)])],
                                        v[static_cast<size_t>(FSorted[static_cast<size_t>(end)])]))
          ++end;
        int index = static_cast<int>(FGroups.size());
        TDataGroup group;
        group.Level = ALevel;
        group.Parent = AParent;
        group.First = start;
        group.Last = end;
        FGroups.push_back(std::move(group));
        // Groups are pushed in preorder, so a parent's index is always below its children's.
        if (AParent >= 0) FGroups[static_cast<size_t>(AParent)].Children.push_back(index);
        if (ALevel + 1 < levels)
          self(self, ALevel + 1, start, end, index);
        else
          for (int k = start; k < end; ++k) FRecordGroup[static_cast<size_t>(FSorted[static_cast<size_t>(k)])] = index;
        start = end;
      }
    };
    build(build, 0, 0, n, -1);
  }
  FSelectedGroups = 0;
  RebuildRows();
}

// Adds the group row, then, only if the group is expanded, its child groups recursively, or a
// leaf's records in sorted order.
void TcxCustomDataController::AppendGroupRows(int AGroupIndex, std::vector<int32_t>& ARows) const {
  const TDataGroup& group = FGroups[static_cast<size_t>(AGroupIndex)];
  ARows.push_back(GroupRow(AGroupIndex));
  if (!group.Expanded) return;
  if (!group.Children.empty()) {
    for (int child : group.Children) AppendGroupRows(child, ARows);
  } else {
    for (int k = group.First; k < group.Last; ++k) ARows.push_back(FSorted[static_cast<size_t>(k)]);
  }
}

// Only level-0 groups start a walk; deeper ones come through recursion. New groups are collapsed,
// so after BuildStructure only top-level group rows show.
void TcxCustomDataController::RebuildRows() {
  std::vector<int32_t> rows;
  if (FGroupingItems.empty()) {
    rows.assign(FSorted.begin(), FSorted.end());
  } else {
    for (size_t g = 0; g < FGroups.size(); ++g)
      if (FGroups[g].Level == 0) AppendGroupRows(static_cast<int>(g), rows);
  }
  FRows = std::make_unique<TRowList>(std::move(rows));
  ++FRowListVersion;
}

int TcxCustomDataController::GroupingLevelCount() const {
  CheckStructure();
  return static_cast<int>(FGroupingItems.size());
}

TcxCustomGridTableItem* TcxCustomDataController::GroupingItem(int ALevel) const {
  CheckStructure();
  if (ALevel < 0 || ALevel >= static_cast<int>(FGroupingItems.size())) RaiseListIndexError(ALevel);
  return FGroupingItems[static_cast<size_t>(ALevel)];
}

int TcxCustomDataController::DataGroupCount() const {
  CheckStructure();
  return static_cast<int>(FGroups.size());
}

// DataGroupCount runs CheckStructure, so this check also builds the groups.
int TcxCustomDataController::DataGroupLevel(int AGroupIndex) const {
  if (AGroupIndex < 0 || AGroupIndex >= DataGroupCount()) RaiseListIndexError(AGroupIndex);
  return FGroups[static_cast<size_t>(AGroupIndex)].Level;
}

Variant TcxCustomDataController::DataGroupValue(int AGroupIndex) const {
  DataGroupLevel(AGroupIndex);  // checks the index
  const TDataGroup& group = FGroups[static_cast<size_t>(AGroupIndex)];
  // The value is read from the group's first sorted record; VarEquals joined all its records on
  // this value.
  return DoGetValue(FSorted[static_cast<size_t>(group.First)], FGroupingItems[static_cast<size_t>(group.Level)]);
}

int TcxCustomDataController::DataGroupParent(int AGroupIndex) const {
  DataGroupLevel(AGroupIndex);
  return FGroups[static_cast<size_t>(AGroupIndex)].Parent;
}

// Returns a copy of the group's records, in sorted order.
std::vector<int> TcxCustomDataController::DataGroupRecords(int AGroupIndex) const {
  DataGroupLevel(AGroupIndex);
  const TDataGroup& group = FGroups[static_cast<size_t>(AGroupIndex)];
  return std::vector<int>(FSorted.begin() + group.First, FSorted.begin() + group.Last);
}

const std::vector<int>& TcxCustomDataController::SortedRecords() const {
  CheckStructure();
  return FSorted;
}

// --- Rows ---------------------------------------------------------------------------

int TcxCustomDataController::RowCount() const {
  CheckStructure();
  return FRows->Count();
}

// Record rows sit one level below the deepest group, at level 0 without grouping. There is no
// structure check here: callers have already built it.
int TcxCustomDataController::RowLevel(int32_t ARow) const {
  return IsGroupRow(ARow) ? FGroups[static_cast<size_t>(GroupOfRow(ARow))].Level
                          : static_cast<int>(FGroupingItems.size());
}

TcxRowInfo TcxCustomDataController::GetRowInfo(int ARowIndex) const {
  // RowCount runs CheckStructure, which guarantees FRows exists before it is read.
  if (ARowIndex < 0 || ARowIndex >= RowCount()) RaiseListIndexError(ARowIndex);
  int32_t row = FRows->Get(ARowIndex);
  TcxRowInfo info;
  info.Level = RowLevel(row);
  if (IsGroupRow(row)) {
    info.GroupIndex = GroupOfRow(row);
  } else {
    info.RecordIndex = row;
    // Without grouping, FRecordGroup is -1.
    info.GroupIndex = FRecordGroup[static_cast<size_t>(row)];
  }
  return info;
}

int TcxCustomDataController::GetRowIndexByGroupIndex(int AGroupIndex) const {
  CheckStructure();
  if (AGroupIndex < 0 || AGroupIndex >= static_cast<int>(FGroups.size())) return -1;
  // The map from group to row is rebuilt only when the row list version has moved. Every change to
  // the row list bumps that version. Groups hidden under a collapsed parent map to -1.
  if (FGroupRowsVersion != FRowListVersion) {
    FGroupRows.assign(FGroups.size(), -1);
    for (int i = 0; i < FRows->Count(); ++i) {
      int32_t row = FRows->Get(i);
      if (IsGroupRow(row)) FGroupRows[static_cast<size_t>(GroupOfRow(row))] = i;
    }
    FGroupRowsVersion = FRowListVersion;
  }
  return FGroupRows[static_cast<size_t>(AGroupIndex)];
}

// Finds the row of the record's leaf group, then scans that group's rows up to the next group row.
// A record in a collapsed group, or under a collapsed ancestor whose group row is absent, gives
// -1.
int TcxCustomDataController::GetRowIndexByRecordIndex(int ARecordIndex) const {
  CheckStructure();
  if (ARecordIndex < 0 || ARecordIndex >= FRecordCount) return -1;
  int group = FRecordGroup[static_cast<size_t>(ARecordIndex)];
  if (group < 0) {
    // Without grouping the rows are the records in order.
    return ARecordIndex;
  }
  int groupRow = GetRowIndexByGroupIndex(group);
  if (groupRow < 0 || !FGroups[static_cast<size_t>(group)].Expanded) return -1;
  for (int i = groupRow + 1; i < FRows->Count(); ++i) {
    int32_t row = FRows->Get(i);
    if (IsGroupRow(row)) break;
    if (row == ARecordIndex) return i;
  }
  return -1;
}

// --- Expansion --------------------------------------------------------------------------

bool TcxCustomDataController::IsRowExpandable(int ARowIndex) const {
  TcxRowInfo info = GetRowInfo(ARowIndex);
  // Group rows are always expandable; record rows are expandable only in a master view.
  return info.IsGroup() || (FGridView && FGridView->IsMaster());
}

bool TcxCustomDataController::IsRowExpanded(int ARowIndex) const {
  TcxRowInfo info = GetRowInfo(ARowIndex);
  if (info.IsGroup()) return FGroups[static_cast<size_t>(info.GroupIndex)].Expanded;
  return IsRowExpandable(ARowIndex) && RecordFlag(info.RecordIndex, rfExpanded);
}

bool TcxCustomDataController::IsRecordExpanded(int ARecordIndex) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  return FGridView && FGridView->IsMaster() && RecordFlag(ARecordIndex, rfExpanded);
}

// The group's visible subtree goes right after its row. Descendant groups already marked expanded
// bring their own rows, because AppendGroupRows follows their flags.
void TcxCustomDataController::ExpandGroupRow(int ARowIndex, const TcxRowInfo& AInfo) {
  TDataGroup& group = FGroups[static_cast<size_t>(AInfo.GroupIndex)];
  if (group.Expanded) return;
  group.Expanded = true;
  std::vector<int32_t> rows;
  AppendGroupRows(AInfo.GroupIndex, rows);
  rows.erase(rows.begin());  // the group row itself is there already
  FRows->Insert(ARowIndex + 1, rows);
  ++FRowListVersion;
}

// Removes the following rows that are deeper than this group and stops at the first row of its
// level or shallower. For example, a level-0 group at row 2 with deeper rows 3 to 5 and a level-0
// row 6 erases 3 rows.
void TcxCustomDataController::CollapseGroupRow(int ARowIndex, const TcxRowInfo& AInfo) {
  TDataGroup& group = FGroups[static_cast<size_t>(AInfo.GroupIndex)];
  if (!group.Expanded) return;
  group.Expanded = false;
  int end = ARowIndex + 1;
  while (end < FRows->Count() && RowLevel(FRows->Get(end)) > AInfo.Level) ++end;
  FRows->Erase(ARowIndex + 1, end - ARowIndex - 1);
  ++FRowListVersion;
}

// A record row only changes its flag, and only when expandable. A recursive change first collapses
// the subtree so its rows leave the list, then sets the flags below, then expands once so the rows
// are rebuilt from those flags.
void TcxCustomDataController::ChangeExpanding(int ARowIndex, bool AExpanded, bool ARecursive) {
  TcxRowInfo info = GetRowInfo(ARowIndex);
  if (!info.IsGroup()) {
    if (IsRowExpandable(ARowIndex)) SetRecordFlag(info.RecordIndex, rfExpanded, AExpanded);
    return;
  }
  if (!ARecursive) {
    if (AExpanded)
      ExpandGroupRow(ARowIndex, info);
    else
      CollapseGroupRow(ARowIndex, info);
    return;
  }
  // The whole subtree: take its rows out, change every group below (and the
  // master records), then put the rows back.
  CollapseGroupRow(ARowIndex, info);
  const TDataGroup& top = FGroups[static_cast<size_t>(info.GroupIndex)];
  for (size_t g = 0; g < FGroups.size(); ++g) {
    const TDataGroup& group = FGroups[g];
    // A descendant's FSorted range lies within its ancestor's, so range containment plus a deeper
    // level picks out exactly the subtree.
    if (group.First >= top.First && group.Last <= top.Last && group.Level > top.Level) FGroups[g].Expanded = AExpanded;
  }
  if (FGridView && FGridView->IsMaster())
    for (int k = top.First; k < top.Last; ++k) SetRecordFlag(FSorted[static_cast<size_t>(k)], rfExpanded, AExpanded);
  if (AExpanded) ExpandGroupRow(ARowIndex, info);
}

// Rebuilds the whole row list instead of inserting group by group.
void TcxCustomDataController::FullExpand() {
  CheckStructure();
  for (TDataGroup& group : FGroups) group.Expanded = true;
  RebuildRows();
}

void TcxCustomDataController::FullCollapse() {
  CheckStructure();
  for (TDataGroup& group : FGroups) group.Expanded = false;
  RebuildRows();
}

// --- Record flags -----------------------------------------------------------------------

bool TcxCustomDataController::RecordFlag(int ARecordIndex, uint8_t AFlag) const {
  // Keyed by RecordKey, not by record index. Keys past the end of the vector read as unset.
  size_t key = static_cast<size_t>(RecordKey(ARecordIndex));
  return key < FRecordFlags.size() && (FRecordFlags[key] & AFlag) != 0;
}

// The vector grows only when a flag is set; clearing a flag on an unknown key does nothing.
void TcxCustomDataController::SetRecordFlag(int ARecordIndex, uint8_t AFlag, bool AOn) {
  size_t key = static_cast<size_t>(RecordKey(ARecordIndex));
  if (key >= FRecordFlags.size()) {
    if (!AOn) return;
    FRecordFlags.resize(key + 1, 0);
  }
  if (AOn)
    FRecordFlags[key] |= AFlag;
  else
    FRecordFlags[key] &= static_cast<uint8_t>(~AFlag);
}

// --- Selection ----------------------------------------------------------------------------

bool TcxCustomDataController::IsRowSelected(int ARowIndex) const {
  TcxRowInfo info = GetRowInfo(ARowIndex);
  if (info.IsGroup()) return FGroups[static_cast<size_t>(info.GroupIndex)].Selected;
  return RecordFlag(info.RecordIndex, rfSelected);
}

bool TcxCustomDataController::IsRecordSelected(int ARecordIndex) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  return RecordFlag(ARecordIndex, rfSelected);
}

void TcxCustomDataController::ChangeRowSelection(int ARowIndex, bool ASelect) {
  TcxRowInfo info = GetRowInfo(ARowIndex);
  // In single-select mode, selecting clears everything first; deselecting never clears.
  if (ASelect && !MultiSelect) ClearSelection();
  if (info.IsGroup()) {
    bool& selected = FGroups[static_cast<size_t>(info.GroupIndex)].Selected;
    // FSelectedGroups changes only when the group's state really flips, so repeated selects do not
    // double-count.
    if (selected != ASelect) FSelectedGroups += ASelect ? 1 : -1;
    selected = ASelect;
  } else {
    SetRecordFlag(info.RecordIndex, rfSelected, ASelect);
  }
}

// Selected groups plus every loaded record whose flag is set, whether visible or not.
int TcxCustomDataController::GetSelectedCount() const {
  CheckStructure();
  int count = FSelectedGroups;
  for (int r = 0; r < FRecordCount; ++r)
    if (RecordFlag(r, rfSelected)) ++count;
  return count;
}

void TcxCustomDataController::SelectAll() {
  int rows = RowCount();
  // Without multiselect, only the first row is selected.
  if (!MultiSelect) {
    if (rows > 0) ChangeRowSelection(0, true);
    return;
  }
  for (int i = 0; i < rows; ++i) ChangeRowSelection(i, true);
}

void TcxCustomDataController::ClearSelection() {
  for (uint8_t& flags : FRecordFlags) flags &= static_cast<uint8_t>(~rfSelected);
  for (TDataGroup& group : FGroups) group.Selected = false;
  FSelectedGroups = 0;
}

// --- Master-detail --------------------------------------------------------------------------

void TcxCustomDataController::DropDetails() {
  // The set is swapped out before the views are touched, so FDetails is already empty while they
  // detach. Views returned by OnGetDetailView are not owned and stay alive.
  FDetailsStale = false;
  std::vector<std::unique_ptr<TDetailSet>> details;
  details.swap(FDetails);
  for (auto& set : details) {
    if (!set) continue;
    for (TcxCustomGridView* view : set->Views)
      if (view && view->FMasterView == FGridView) {
        view->FMasterView = nullptr;
        view->FMasterRecordIndex = -1;
      }
  }
  // The copies are freed here, with `details`.
}

// Built lazily, once per record. For each child level, OnGetDetailView wins, and the level's
// pattern is cloned only when it returns nullptr. Levels without a view still get a nullptr entry,
// so the entries line up with the level indices.
TcxCustomDataController::TDetailSet& TcxCustomDataController::DetailSet(int ARecordIndex) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  // FDetails is indexed by record index and grows to the current record count.
  if (FDetails.size() < static_cast<size_t>(FRecordCount)) FDetails.resize(static_cast<size_t>(FRecordCount));
  auto& slot = FDetails[static_cast<size_t>(ARecordIndex)];
  if (!slot) slot = std::make_unique<TDetailSet>();
  TDetailSet& set = *slot;
  if (set.Made) return set;
  set.Made = true;
  TcxGridLevel* level = FGridView ? FGridView->Level() : nullptr;
  if (!level) return set;
  for (int i = 0; i < level->Count(); ++i) {
    TcxGridLevel* detailLevel = level->Items(i);
    TcxCustomGridView* view = nullptr;
    if (detailLevel->OnGetDetailView) view = detailLevel->OnGetDetailView(detailLevel, FGridView, ARecordIndex);
    if (!view && detailLevel->GridView()) {
      std::unique_ptr<TcxCustomGridView> clone = CreateDetailClone(detailLevel->GridView(), ARecordIndex);
      if (clone) {
        clone->FPattern = detailLevel->GridView();
        clone->FLevel = detailLevel;
        view = clone.get();
        set.Owned.push_back(std::move(clone));
      }
    }
    if (view) {
      view->FMasterView = FGridView;
      view->FMasterRecordIndex = ARecordIndex;
    }
    set.Views.push_back(view);
  }
  return set;
}

std::unique_ptr<TcxCustomGridView> TcxCustomDataController::CreateDetailClone(TcxCustomGridView* APattern,
                                                                              int ARecordIndex) const {
  (void)ARecordIndex;
  return APattern->CreateClone();
}

int TcxCustomDataController::DetailGridViewCount(int ARecordIndex) const {
  // Non-master views report 0 without building any detail set.
  if (!FGridView || !FGridView->IsMaster()) return 0;
  return static_cast<int>(DetailSet(ARecordIndex).Views.size());
}

TcxCustomGridView* TcxCustomDataController::DetailGridViews(int ARecordIndex, int ADetailIndex) const {
  if (ADetailIndex < 0 || ADetailIndex >= DetailGridViewCount(ARecordIndex)) RaiseListIndexError(ADetailIndex);
  return DetailSet(ARecordIndex).Views[static_cast<size_t>(ADetailIndex)];
}

int TcxCustomDataController::ActiveDetailIndex(int ARecordIndex) const {
  if (DetailGridViewCount(ARecordIndex) == 0) return -1;
  return DetailSet(ARecordIndex).Active;
}

void TcxCustomDataController::SetActiveDetailIndex(int ARecordIndex, int AIndex) {
  int count = DetailGridViewCount(ARecordIndex);
  // An out-of-range index is ignored without raising.
  if (AIndex >= 0 && AIndex < count) DetailSet(ARecordIndex).Active = AIndex;
}

std::unique_ptr<TcxDataSummaryItem> TcxCustomDataController::NewSummaryItem() const {
  return std::make_unique<TcxGridTableSummaryItem>();
}

// --- TcxGridDataController ------------------------------------------------------------------

TcxGridDataController::TcxGridDataController() = default;
TcxGridDataController::~TcxGridDataController() = default;

void TcxGridDataController::SetRecordCount(int ACount) {
  // A negative count gives 0 records. Each record's values are kept by the item's DataIndex.
  FValues.resize(static_cast<size_t>(ACount < 0 ? 0 : ACount));
  DataChanged();
}

int TcxGridDataController::AppendRecord() {
  FValues.emplace_back();
  DataChanged();
  // Returns the new record's index, which is the last one.
  return static_cast<int>(FValues.size()) - 1;
}

void TcxGridDataController::DeleteRecord(int ARecordIndex) {
  if (ARecordIndex < 0 || ARecordIndex >= static_cast<int>(FValues.size())) RaiseListIndexError(ARecordIndex);
  FValues.erase(FValues.begin() + ARecordIndex);
  DataChanged();
}

void TcxGridDataController::SetValue(int ARecordIndex, const TcxCustomGridTableItem* AItem, const Variant& AValue) {
  if (ARecordIndex < 0 || ARecordIndex >= static_cast<int>(FValues.size())) RaiseListIndexError(ARecordIndex);
  if (!AItem) return;
  auto& values = FValues[static_cast<size_t>(ARecordIndex)];
  size_t index = static_cast<size_t>(AItem->DataBinding()->DataIndex());
  // Pads the record with nulls up to DataIndex. For example, DataIndex 3 on an empty record gives
  // 4 entries.
  if (values.size() <= index) values.resize(index + 1, Variant::Null());
  values[index] = AValue;
  // Values change no records; the grouping may change.
  StructureChanged();
}

Variant TcxGridDataController::DoGetValue(int ARecordIndex, const TcxCustomGridTableItem* AItem) const {
  const auto& values = FValues[static_cast<size_t>(ARecordIndex)];
  size_t index = static_cast<size_t>(AItem->DataBinding()->DataIndex());
  // No index check here: GetValue and GetDisplayText check before calling. Missing values read as
  // null.
  return index < values.size() ? values[index] : Variant::Null();
}

std::string TcxGridDataController::DoGetDisplayText(int ARecordIndex, const TcxCustomGridTableItem* AItem) const {
  return AItem->GetProperties()->GetDisplayText(DoGetValue(ARecordIndex, AItem));
}

// --- Grid mode --------------------------------------------------------------------------------

void TcxDBDataModeController::SetGridMode(bool AValue) {
  // Switching modes changes which records load, so the data is invalidated.
  if (FGridMode == AValue) return;
  FGridMode = AValue;
  FOwner->DataInvalidated();
}

void TcxDBDataModeController::SetGridModeBufferCount(int AValue) {
  // Clamped to at least 1. The data reloads only when grid mode uses the size.
  AValue = AValue < 1 ? 1 : AValue;
  if (FGridModeBufferCount == AValue) return;
  FGridModeBufferCount = AValue;
  if (FGridMode) FOwner->DataInvalidated();
}

// --- TcxDBDataController -------------------------------------------------------------------

TcxDBDataController::TcxDBDataController() : FLink(this), FDataModeController(this) {}

TcxDBDataController::~TcxDBDataController() { DropDetails(); }

void TcxDBDataController::SetDataSource(TDataSource* ADataSource) {
  if (FLink.DataSource() == ADataSource) return;
  FLink.SetDataSource(ADataSource);
  DataChanged();
}

TDataSet* TcxDBDataController::DataSet() const {
  TDataSource* source = FLink.DataSource();
  return source ? source->DataSet() : nullptr;
}

void TcxDBDataController::FocusedRecordChanged() {
  TcxCustomDataController::FocusedRecordChanged();
  if (!IsGridMode()) return;
  // Grid mode follows the cursor: a window that no longer holds the current
  // record is loaded again.
  TDataSet* dataSet = DataSet();
  // For example, with a loaded window of 10 to 19, a cursor at RecNo 25 gives current 24, which is
  // past 19, so the window reloads.
  if (!dataSet || !dataSet->Active() || FDataSetIndexes.empty()) return;
  int current = dataSet->RecNo() - 1;
  if (current < FDataSetIndexes.front() || current > FDataSetIndexes.back()) DataInvalidated();
}

// FDataSetIndexes maps each record index to a dataset position. It is filled one of three ways: a
// window around the cursor in grid mode, the rows matching the master key in a detail, or every
// row.
int TcxDBDataController::LoadRecords() {
  FDataSetIndexes.clear();
  TDataSet* dataSet = DataSet();
  if (!dataSet || !dataSet->Active()) return 0;
  const int count = dataSet->RecordCount();
  if (IsGridMode()) {
    int buffer = FDataModeController.GridModeBufferCount();
    int current = std::max(0, dataSet->RecNo() - 1);
    // For example, with 100 rows, a buffer of 20 and RecNo 95, start is min(94, 80), which is 80,
    // so positions 80 to 99 load. With fewer rows than the buffer, start is 0.
    int start = std::max(0, std::min(current, count - buffer));
    for (int i = start; i < count && i < start + buffer; ++i) FDataSetIndexes.push_back(i);
  } else if (FDetailMatchesNothing) {
    // No master key to match.
  } else if (!FDetailFields.empty()) {
    std::vector<TField*> fields;
    for (const std::string& name : FDetailFields) fields.push_back(dataSet->FindField(name));
    // If any detail field is missing, no records load. Otherwise a record loads only when every
    // field equals its master value.
    if (count > 0 && std::find(fields.begin(), fields.end(), nullptr) == fields.end()) {
      TDataSet::TRecordReader reader(*dataSet, 0);
      for (int i = 0; i < count; ++i) {
        reader.SetRecord(i);
        bool match = true;
        for (size_t k = 0; match && k < fields.size(); ++k) match = VarEquals(fields[k]->Value(), FDetailValues[k]);
        if (match) FDataSetIndexes.push_back(i);
      }
    }
  } else {
    FDataSetIndexes.resize(static_cast<size_t>(count));
    std::iota(FDataSetIndexes.begin(), FDataSetIndexes.end(), 0);
  }
  return static_cast<int>(FDataSetIndexes.size());
}

int TcxDBDataController::RecordDataSetIndex(int ARecordIndex) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  return FDataSetIndexes[static_cast<size_t>(ARecordIndex)];
}

TField* TcxDBDataController::GetItemField(const TcxCustomGridTableItem* AItem) const {
  TcxGridItemDBDataBinding* binding = AItem ? DBDataBindingOf(AItem) : nullptr;
  return binding ? binding->Field() : nullptr;
}

Variant TcxDBDataController::GetFieldValue(int ARecordIndex, TField* AField) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  // A field of another dataset, or no field, reads as null after the index check.
  if (!AField || AField->DataSet() != DataSet()) return Variant::Null();
  TDataSet::TRecordReader reader(*DataSet(), FDataSetIndexes[static_cast<size_t>(ARecordIndex)]);
  return AField->Value();
}

std::string TcxDBDataController::GetFieldDisplayText(int ARecordIndex, TField* AField) const {
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  if (!AField || AField->DataSet() != DataSet()) return std::string();
  TDataSet::TRecordReader reader(*DataSet(), FDataSetIndexes[static_cast<size_t>(ARecordIndex)]);
  return AField->DisplayText();
}

// No dataset, or any name not found, gives an empty list, even when earlier names were read.
std::vector<Variant> TcxDBDataController::GetFieldValues(int ARecordIndex, const std::string& AFieldNames) const {
  std::vector<Variant> values;
  TDataSet* dataSet = DataSet();
  if (!dataSet) return values;
  for (const std::string& name : SplitNames(AFieldNames)) {
    TField* field = dataSet->FindField(name);
    if (!field) return {};
    values.push_back(GetFieldValue(ARecordIndex, field));
  }
  return values;
}

Variant TcxDBDataController::DoGetValue(int ARecordIndex, const TcxCustomGridTableItem* AItem) const {
  TField* field = GetItemField(AItem);
  if (!field) return Variant::Null();
  // Assumes the data is loaded and the index checked, as GetValue and BuildStructure ensure.
  TDataSet::TRecordReader reader(*DataSet(), FDataSetIndexes[static_cast<size_t>(ARecordIndex)]);
  return field->Value();
}

std::string TcxDBDataController::DoGetDisplayText(int ARecordIndex, const TcxCustomGridTableItem* AItem) const {
  TField* field = GetItemField(AItem);
  if (!field) return std::string();
  TDataSet::TRecordReader reader(*DataSet(), FDataSetIndexes[static_cast<size_t>(ARecordIndex)]);
  return field->DisplayText();
}

void TcxDBDataController::SaveDataSetPos() {
  TDataSet* dataSet = DataSet();
  FSavedPos = dataSet && dataSet->Active() ? dataSet->Bookmark() : TBookmarkStr();
}

// Restoring consumes the saved bookmark, so a second restore does nothing.
void TcxDBDataController::RestoreDataSetPos() {
  TDataSet* dataSet = DataSet();
  TBookmarkStr saved;
  saved.swap(FSavedPos);
  if (!dataSet || !dataSet->Active() || saved.empty()) return;
  try {
    dataSet->SetBookmark(saved);
  } catch (const EDatabaseError&) {
    // The record is gone; the cursor stays where it is.
  }
}

void TcxDBDataController::SetDetailFilter(std::vector<std::string> AFields, std::vector<Variant> AValues) {
  // Mismatched counts or any null or empty master value make the detail match nothing. For
  // example, a master key field that is missing gives no values against one detail field.
  FDetailMatchesNothing =
      AFields.size() != AValues.size() ||
      std::any_of(AValues.begin(), AValues.end(), [](const Variant& V) { return V.IsEmptyOrNull(); });
  FDetailFields = std::move(AFields);
  FDetailValues = std::move(AValues);
  DataInvalidated();
}

std::unique_ptr<TcxCustomGridView> TcxDBDataController::CreateDetailClone(TcxCustomGridView* APattern,
                                                                          int ARecordIndex) const {
  std::unique_ptr<TcxCustomGridView> clone = TcxCustomDataController::CreateDetailClone(APattern, ARecordIndex);
  auto* detail = clone ? dynamic_cast<TcxDBDataController*>(clone->DataController()) : nullptr;
  if (!detail) return clone;
  // The detail's own key fields take the master record's key values.
  std::vector<std::string> fields = SplitNames(detail->DetailKeyFieldNames);
  if (fields.empty()) return clone;
  std::vector<Variant> values = GetFieldValues(ARecordIndex, detail->MasterKeyFieldNames);
  detail->SetDetailFilter(std::move(fields), std::move(values));
  return clone;
}

std::unique_ptr<TcxDataSummaryItem> TcxGridDBDataController::NewSummaryItem() const {
  return std::make_unique<TcxGridDBTableSummaryItem>();
}

}  // namespace kv
