// Field definitions, the field base class, the dataset's cursor, editing and
// notifications, and data sources with their links.
#include "platform/data/DB.h"

#include <algorithm>

#include "platform/data/DBFields.h"
#include "platform/system/Files.h"

namespace kv {

const char* FieldTypeName(TFieldType AType) {
  static const char* const Names[] = {
      "ftUnknown",     "ftString",    "ftSmallint",  "ftInteger",    "ftWord",     "ftBoolean",    "ftFloat",
      "ftCurrency",    "ftBCD",       "ftDate",      "ftTime",       "ftDateTime", "ftBytes",      "ftVarBytes",
      "ftAutoInc",     "ftBlob",      "ftMemo",      "ftGraphic",    "ftFmtMemo",  "ftParadoxOle", "ftDBaseOle",
      "ftTypedBinary", "ftCursor",    "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",        "ftArray",
      "ftReference",   "ftDataSet",   "ftOraBlob",   "ftOraClob",    "ftVariant",  "ftInterface",  "ftIDispatch",
      "ftGuid",        "ftTimeStamp", "ftFMTBcd"};
  // The table is indexed by the enum's value, so its names must follow the enum's order. Any value
  // outside the table reads as "ftUnknown".
  if (AType < ftUnknown || AType > ftFMTBcd) return "ftUnknown";
  return Names[AType];
}

// Only byte and blob-like types count as binary; the memo types return false.
bool IsBinaryFieldType(TFieldType AType) {
  switch (AType) {
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
      return true;
    default:
      return false;
  }
}

// --- TFieldDefs ---------------------------------------------------------------

TFieldDef& TFieldDefs::Add(const std::string& AName, TFieldType ADataType, int ASize, bool ARequired) {
  // Names are keyed upper-cased, so "Id" and "ID" collide. The check runs before the push, so the
  // list is unchanged when it throws.
  if (!FIndex.emplace(UpperCaseAscii(AName), static_cast<int>(FItems.size())).second)
    throw EDatabaseError("Duplicate field name '" + AName + "'");
  FItems.push_back(TFieldDef{AName, ADataType, ASize, ARequired});
  return FItems.back();
}

const TFieldDef& TFieldDefs::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

int TFieldDefs::IndexOf(const std::string& AName) const {
  auto it = FIndex.find(UpperCaseAscii(AName));
  // Lookup ignores ASCII case, and gives -1 when the name is absent.
  return it == FIndex.end() ? -1 : it->second;
}

const TFieldDef* TFieldDefs::Find(const std::string& AName) const {
  int i = IndexOf(AName);
  return i < 0 ? nullptr : &FItems[static_cast<size_t>(i)];
}

// --- TField -------------------------------------------------------------------

TField::TField(TFieldType ADataType, int ASize) : FDataType(ADataType), FSize(ASize) {}

const TFieldData& TField::Data() const {
  static const TFieldData Null;
  // A field with no dataset reads as null, through one shared empty value.
  return FDataSet ? FDataSet->GetFieldData(FIndex) : Null;
}

void TField::SetData(TFieldData AValue) {
  // Writing needs a dataset. The value goes to the dataset at the field's index, where
  // SetFieldData puts it in the edit buffer.
  if (!FDataSet) throw EDatabaseError("Field '" + FieldName + "' has no dataset");
  FDataSet->SetFieldData(FIndex, std::move(AValue));
}

// Null is the monostate alternative of the field data.
bool TField::IsNull() const { return std::holds_alternative<std::monostate>(Data()); }

void TField::Clear() { SetData(std::monostate{}); }

bool TField::ClearIfBlank(const std::string& AValue) {
  // Blank means empty after Trim, so input of only whitespace clears the field and returns true.
  if (!Trim(AValue).empty()) return false;
  Clear();
  return true;
}

void TField::ConversionError(const std::string& AText, const char* ATypeName) const {
  throw EDatabaseError("'" + AText + "' is not a valid " + ATypeName + " value for field '" + FieldName + "'");
}

// The base conversions go through the field's variant; field classes override
// the ones they hold natively.
std::string TField::AsString() const { return Value().AsString(); }
// Null reads as 0, 0.0, false or day 0 without going through the variant.
int64_t TField::AsLargeInt() const { return IsNull() ? 0 : Value().AsInt64(); }
double TField::AsFloat() const { return IsNull() ? 0 : Value().AsDouble(); }
bool TField::AsBoolean() const { return IsNull() ? false : Value().AsBoolean(); }
TDateTime TField::AsDateTime() const { return IsNull() ? 0 : Value().AsDateTime(); }

void TField::SetAsString(const std::string& AValue) { SetValue(Variant(AValue)); }
void TField::SetAsLargeInt(int64_t AValue) { SetValue(Variant(AValue)); }
void TField::SetAsFloat(double AValue) { SetValue(Variant(AValue)); }
void TField::SetAsBoolean(bool AValue) { SetValue(Variant(AValue)); }
void TField::SetAsDateTime(TDateTime AValue) { SetValue(Variant::DateTime(AValue)); }

void TField::SetValue(const Variant& AValue) {
  // An empty or null variant clears the field. Any other value is passed on in its string form.
  if (AValue.IsEmptyOrNull()) {
    Clear();
    return;
  }
  SetAsString(AValue.AsString());
}

// --- TDataLink / TDataSource -------------------------------------------------

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* ADataSource) {
  // The equality test keeps a link from being listed twice in the same source.
  if (FDataSource == ADataSource) return;
  if (FDataSource) {
    auto& links = FDataSource->FLinks;
    // The link is removed from the old source's list before joining the new one, so it sits in at
    // most one list.
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  FDataSource = ADataSource;
  if (FDataSource) FDataSource->FLinks.push_back(this);
}

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Detaching from the dataset first tells the links the source is inactive. Clearing each link's
  // pointer afterwards keeps their destructors from reaching this source.
  SetDataSet(nullptr);
  for (TDataLink* link : FLinks) link->FDataSource = nullptr;
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
  if (FDataSet == ADataSet) return;
  if (FDataSet) {
    auto& sources = FDataSet->FDataSources;
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
  }
  FDataSet = ADataSet;
  if (FDataSet) FDataSet->FDataSources.push_back(this);
  // The links are told through a copy, since ActiveChanged may attach or detach links.
  std::vector<TDataLink*> links = FLinks;
  for (TDataLink* link : links) link->ActiveChanged();
}

// --- TDataSet -----------------------------------------------------------------

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // Sources that outlive the dataset are left with a null pointer rather than one to this dataset.
  for (TDataSource* source : FDataSources) source->FDataSet = nullptr;
}

TField* TDataSet::Fields(int AIndex) const {
  if (AIndex < 0 || AIndex >= FieldCount()) RaiseListIndexError(AIndex);
  return FFields[static_cast<size_t>(AIndex)].get();
}

TField* TDataSet::FindField(const std::string& AFieldName) const {
  // The index answers at once while the names are those it was built from;
  // a field renamed since is found by the walk, which then rebuilds it.
  const std::string key = UpperCaseAscii(AFieldName);
  auto it = FFieldIndex.find(key);
  // The bounds test guards against an entry left from a field list of another size.
  if (it != FFieldIndex.end() && size_t(it->second) < FFields.size()) {
    TField* f = FFields[size_t(it->second)].get();
    if (SameTextAscii(f->FieldName, AFieldName)) return f;
  }
  for (const auto& f : FFields) {
    if (SameTextAscii(f->FieldName, AFieldName)) {
      FFieldIndex.clear();
      // Filling from the last field to the first makes the lowest index win when two names differ
      // only in case.
      for (size_t i = FFields.size(); i-- > 0;) FFieldIndex[UpperCaseAscii(FFields[i]->FieldName)] = static_cast<int>(i);
      return f.get();
    }
  }
  return nullptr;
}

TField* TDataSet::FieldByName(const std::string& AFieldName) const {
  TField* f = FindField(AFieldName);
  if (!f) throw EDatabaseError("Field '" + AFieldName + "' not found");
  return f;
}

void TDataSet::CreateFields() {
  FFields.clear();
  // The index is emptied, not rebuilt. The first FindField after this fills it through the walk.
  FFieldIndex.clear();
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = FFieldDefs.Items(i);
    // Field order and FIndex follow the definitions, and GetFieldData and the edit buffer use that
    // order.
    std::unique_ptr<TField> f = CreateFieldOfType(def.DataType, def.Size);
    f->FieldName = def.Name;
    f->Required = def.Required;
    f->FDataSet = this;
    f->FIndex = i;
    FFields.push_back(std::move(f));
  }
}

void TDataSet::CheckInactive(const char* AOperation) const {
  if (Active())
    throw EDatabaseError(std::string("Cannot perform this operation on an open dataset (") + AOperation + ")");
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::SetActive(bool AValue) {
  if (AValue == Active()) return;
  if (AValue) {
    InternalOpen();
    FState = dsBrowse;
    // FCurrent is set to -1 first so that landing on the first record counts as a move and sends a
    // scroll notice.
    FCurrent = -1;
    SetCurrent(InternalRecordCount() > 0 ? 0 : -1);
    FBof = true;
    FEof = FCurrent < 0;
  } else {
    // Closing discards a pending edit without posting it.
    FEditBuffer.clear();
    FState = dsInactive;
    FCurrent = -1;
    FBof = FEof = true;
    InternalClose();
  }
  // Active changes are sent even while controls are disabled.
  NotifyActive();
}

int TDataSet::RecordCount() const { return Active() ? InternalRecordCount() : 0; }

int TDataSet::RecNo() const {
  if (!Active()) return 0;
  // RecNo is 1-based. While inserting it is one past the last record, which is where Post puts a
  // new record.
  if (FState == dsInsert) return InternalRecordCount() + 1;
  return FCurrent + 1;
}

void TDataSet::SetCurrent(int ARecIndex) {
  bool moved = ARecIndex != FCurrent;
  FCurrent = ARecIndex;
  // Links hear of a scroll only when the record really changes.
  if (moved) NotifyScrolled();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Moving the cursor posts a pending edit first, so moving can throw on a missing required value.
  if (FState == dsEdit || FState == dsInsert) Post();
}

void TDataSet::First() {
  CheckBrowseMode();
  SetCurrent(InternalRecordCount() > 0 ? 0 : -1);
  FBof = true;
  FEof = FCurrent < 0;
}

void TDataSet::Last() {
  CheckBrowseMode();
  // On an empty dataset this gives -1, with both Bof and Eof set.
  SetCurrent(InternalRecordCount() - 1);
  FEof = true;
  FBof = FCurrent < 0;
}

void TDataSet::Next() {
  CheckBrowseMode();
  if (FCurrent + 1 < InternalRecordCount()) {
    SetCurrent(FCurrent + 1);
    FBof = false;
    FEof = false;
  } else {
    // At the last record, Next stays put and only sets Eof, so a loop that stops on Eof visits
    // each record once.
    FEof = true;
  }
}

void TDataSet::Prior() {
  CheckBrowseMode();
  if (FCurrent > 0) {
    SetCurrent(FCurrent - 1);
    FBof = false;
    FEof = false;
  } else {
    FBof = true;
  }
}

void TDataSet::SetRecNo(int ARecNo) {
  CheckBrowseMode();
  // Record numbers are 1-based, as in RecNo.
  if (ARecNo < 1 || ARecNo > InternalRecordCount())
    throw EDatabaseError("Record number " + std::to_string(ARecNo) + " out of range");
  SetCurrent(ARecNo - 1);
  FBof = FEof = false;
}

TBookmarkStr TDataSet::Bookmark() const {
  // There is no bookmark while the dataset is inactive, empty or inserting.
  if (!Active() || FCurrent < 0 || FState == dsInsert) return TBookmarkStr();
  TBookmarkStr token(1, '#');  // (not "#" + ...: a GCC 12 -Wrestrict false positive)
  // The token is '#' followed by the id from InternalRecordId, not the record's position.
  return token.append(std::to_string(InternalRecordId(FCurrent)));
}

void TDataSet::SetBookmark(const TBookmarkStr& AValue) {
  // An empty bookmark is ignored. A malformed one, or one that matches no record, throws.
  if (AValue.empty()) return;
  CheckBrowseMode();
  uint64_t id = 0;
  bool valid = AValue.size() > 1 && AValue[0] == '#';
  for (size_t i = 1; valid && i < AValue.size(); ++i) {
    if (AValue[i] < '0' || AValue[i] > '9')
      valid = false;
    else
      id = id * 10 + static_cast<uint64_t>(AValue[i] - '0');
  }
  int index = valid ? InternalFindRecordId(id) : -1;
  if (index < 0) throw EDatabaseError("Record not found");
  SetCurrent(index);
  FBof = FEof = false;
}

void TDataSet::DisableControls() {
  // Calls nest: only the outermost call clears the flag, and only the matching EnableControls
  // reports.
  if (FDisableCount == 0) FChangedWhileDisabled = false;
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  // An EnableControls without a matching DisableControls is ignored.
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0 && FChangedWhileDisabled) {
    FChangedWhileDisabled = false;
    // All notices held back while disabled, scrolls included, come out as one DataSetChanged.
    NotifyChanged();
  }
}

void TDataSet::Append() {
  CheckBrowseMode();
  // The insert buffer starts with one null per field. The record itself is added only by Post.
  FEditBuffer.assign(FFields.size(), TFieldData{});
  FState = dsInsert;
  FBof = false;
  FEof = true;
  NotifyChanged();
}

void TDataSet::Edit() {
  CheckActive();
  // Calling Edit while already editing or inserting keeps the current buffer.
  if (FState == dsEdit || FState == dsInsert) return;
  if (FCurrent < 0) throw EDatabaseError("Cannot modify an empty dataset");
  FEditBuffer.resize(FFields.size());
  // The buffer is a copy of the current record, so changes do not reach the stored data before
  // Post and are lost on Cancel.
  for (size_t i = 0; i < FFields.size(); ++i) FEditBuffer[i] = InternalGetData(FCurrent, static_cast<int>(i));
  FState = dsEdit;
}

void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  // Required fields are checked before anything is stored. On failure the state and the buffer
  // stay as they were.
  for (const auto& f : FFields)
    if (f->Required && std::holds_alternative<std::monostate>(FEditBuffer[static_cast<size_t>(f->Index())]))
      throw EDatabaseError("Field '" + f->FieldName + "' must have a value");
  // InternalPost gets -1 for a new record and returns the record's index, which then becomes
  // current.
  int index = InternalPost(FState == dsEdit ? FCurrent : -1, std::move(FEditBuffer));
  // The buffer was moved from, so it is cleared to leave it empty.
  FEditBuffer.clear();
  FState = dsBrowse;
  SetCurrent(index);
  FBof = FEof = false;
  NotifyChanged();
}

void TDataSet::RecordsAppended() {
  // For records added to the store directly: the cursor goes to the last record and links are told
  // once.
  SetCurrent(InternalRecordCount() - 1);
  FBof = FEof = false;
  NotifyChanged();
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  FEditBuffer.clear();
  FState = dsBrowse;
  // FCurrent is clamped to the last record, or -1 when none are left. The direct assignment sends
  // no scroll notice, only the change notice below.
  if (FCurrent >= InternalRecordCount()) FCurrent = InternalRecordCount() - 1;
  FEof = FCurrent < 0;
  NotifyChanged();
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting during an insert just discards the new record.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  FEditBuffer.clear();
  FState = dsBrowse;
  // A pending edit is dropped before the empty check, so even a Delete that throws leaves the
  // dataset in browse mode.
  if (FCurrent < 0) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  InternalDelete(FCurrent);
  // The cursor keeps its position, which now holds the next record, or moves to the new last
  // record when the last one was deleted.
  if (FCurrent >= InternalRecordCount()) FCurrent = InternalRecordCount() - 1;
  FBof = FCurrent <= 0;
  FEof = FCurrent < 0;
  NotifyChanged();
}

const TFieldData& TDataSet::GetFieldData(int AFieldIndex) const {
  static const TFieldData Null;
  if (AFieldIndex < 0 || AFieldIndex >= FieldCount()) RaiseListIndexError(AFieldIndex);
  // Sources in order: a TRecordReader's record, then the edit buffer, then null for a closed or
  // empty dataset, and otherwise the current record.
  if (FReadRecord >= 0) return InternalGetData(FReadRecord, AFieldIndex);
  if (FState == dsEdit || FState == dsInsert) return FEditBuffer[static_cast<size_t>(AFieldIndex)];
  if (FState == dsInactive || FCurrent < 0) return Null;
  return InternalGetData(FCurrent, AFieldIndex);
}

void TDataSet::SetFieldData(int AFieldIndex, TFieldData AValue) {
  // Fields are written only into the edit buffer, so Edit or Append must come first.
  if (FState != dsEdit && FState != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
  if (AFieldIndex < 0 || AFieldIndex >= FieldCount()) RaiseListIndexError(AFieldIndex);
  FEditBuffer[static_cast<size_t>(AFieldIndex)] = std::move(AValue);
}

void TDataSet::NotifyLinks(void (TDataLink::*AEvent)(), bool AHeldBack) {
  // A held-back notice only records that something changed. Active notices are never held back.
  if (AHeldBack && FDisableCount > 0) {
    FChangedWhileDisabled = true;
    return;
  }
  // Copies: a link may detach itself or others while it is told.
  std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* s : sources) {
    std::vector<TDataLink*> links = s->FLinks;
    for (TDataLink* l : links) (l->*AEvent)();
  }
}

void TDataSet::NotifyActive() { NotifyLinks(&TDataLink::ActiveChanged, false); }
void TDataSet::NotifyChanged() { NotifyLinks(&TDataLink::DataSetChanged, true); }
void TDataSet::NotifyScrolled() { NotifyLinks(&TDataLink::DataSetScrolled, true); }

// --- Reading other records --------------------------------------------------------

TDataSet::TRecordReader::TRecordReader(const TDataSet& ADataSet, int ARecIndex) : FDataSet(ADataSet) {
  // A reader needs browse mode, and only one may exist at a time, since FReadRecord holds a single
  // record.
  if (FDataSet.FState != dsBrowse) throw EDatabaseError("Dataset not in browse mode");
  if (FDataSet.FReadRecord >= 0) throw EDatabaseError("Dataset is already read by another reader");
  SetRecord(ARecIndex);
}

// Clearing FReadRecord sends field reads back to the cursor.
TDataSet::TRecordReader::~TRecordReader() { FDataSet.FReadRecord = -1; }

void TDataSet::TRecordReader::SetRecord(int ARecIndex) {
  // The index is checked against the stored records, not against the cursor.
  if (ARecIndex < 0 || ARecIndex >= FDataSet.InternalRecordCount()) RaiseListIndexError(ARecIndex);
  FDataSet.FReadRecord = ARecIndex;
}

}  // namespace kv
