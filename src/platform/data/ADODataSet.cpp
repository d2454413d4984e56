// The database dataset over SQLite: fields from declared column types,
// records read when it opens, appended records inserted one row at a time.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/data/ADODB.h"
#include "platform/data/ColumnProfile.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Utf8.h"

namespace kv {

namespace {

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

// A name quoted for SQL ("a""b" for a"b).
std::string QuotedName(const std::string& AName) {
  std::string out = "\"";
  for (char c : AName) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Whether ATable of the main database is a table with row ids (not one
// made WITHOUT ROWID); false also when the engine cannot tell.
bool HasRowIds(sqlite3* ADb, const std::string& ATable) {
  sqlite3_stmt* stmt = nullptr;
  bool rowIds = false;
  if (sqlite3_prepare_v2(ADb, "SELECT type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1", -1, &stmt,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, ATable.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      rowIds = type && std::string(type) == "table" && sqlite3_column_int(stmt, 1) == 0;
    }
  }
  sqlite3_finalize(stmt);
  return rowIds;
}

// The name under which the rows of ATable give their row ids: "rowid",
// "_rowid_" or "oid", the first that no other column of the table takes for
// itself; "" for a table without row ids (or when every name is taken).
std::string RowIdName(sqlite3* ADb, const std::string& ATable) {
  if (!HasRowIds(ADb, ATable)) return std::string();
  for (const char* name : {"rowid", "_rowid_", "oid"}) {
    const char* type = nullptr;
    int primaryKey = 0;
    if (sqlite3_table_column_metadata(ADb, "main", ATable.c_str(), name, &type, nullptr, nullptr, &primaryKey,
                                      nullptr) != SQLITE_OK)
      continue;
    // The row id, or the INTEGER PRIMARY KEY column that stands for it.
    if (primaryKey && type && SameTextAscii(type, "INTEGER")) return name;
  }
  return std::string();
}

// Whether ABytes are well-formed UTF-8 (no overlong forms, no surrogates).
// Every text of a copy passes here.
bool IsValidUtf8(const std::string& ABytes) { return Utf8Valid(ABytes); }

// The field type (and size) of a column from its declared type.
TFieldType FieldTypeOfColumn(const std::string& ADeclared, int& ASize) {
  ASize = 0;
  std::string name = UpperCaseAscii(Trim(ADeclared.substr(0, ADeclared.find('('))));
  if (name.empty()) return ftBlob;
  if (name == "TEXT") return ftMemo;
  int size = 0;
  switch (FieldTypeOfDeclaration(ADeclared, size)) {
    case ftBoolean:
      return ftBoolean;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
      return ftLargeint;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return ftFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return ftDateTime;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      if (size <= 0) return ftMemo;
      ASize = size;
      return ftString;
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
      return ftBlob;
    default:
      return ftMemo;
  }
}

bool IsBlobType(TFieldType AType) {
  switch (AType) {
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
      return true;
    default:
      return false;
  }
}

bool IsDateType(TFieldType AType) {
  return AType == ftDate || AType == ftTime || AType == ftDateTime || AType == ftTimeStamp;
}

// Writes AValue as ADigits decimal digits (0 <= AValue < 10^ADigits) at AOut;
// returns the end.
char* PutDigits(char* AOut, int AValue, int ADigits) {
  for (int k = ADigits - 1; k >= 0; --k) {
    AOut[k] = static_cast<char>('0' + AValue % 10);
    AValue /= 10;
  }
  return AOut + ADigits;
}

// The stored text of a date-time, into AText: "yyyy-mm-dd" for a whole day,
// "hh:nn:ss" for a time of day without a date, "yyyy-mm-dd hh:nn:ss"
// otherwise, with ".zzz" when there are milliseconds.  The same text as
// FormatDateTime with those patterns gives, written without parsing the
// pattern (a big copy writes one per date value).
void IsoDateTime(TDateTime AValue, std::string& AText) {
  int hour, minute, second, msec;
  DecodeTime(AValue, hour, minute, second, msec);
  const bool timeOfDay = hour || minute || second || msec;
  const bool withDate = !timeOfDay || !(AValue >= 0 && AValue < 1);
  int year = 1, month = 1, day = 1;
  if (withDate) DecodeDate(AValue, year, month, day);
  if (year < 1 || year > 9999) {
    // Years of other than four digits as the general formatter writes them.
    const std::string time = msec ? "hh:nn:ss.zzz" : "hh:nn:ss";
    AText = FormatDateTime(timeOfDay ? "yyyy-mm-dd " + time : std::string("yyyy-mm-dd"), AValue);
    return;
  }
  char text[32];
  char* p = text;
  if (withDate) {
    p = PutDigits(p, year, 4);
    *p++ = '-';
    p = PutDigits(p, month, 2);
    *p++ = '-';
    p = PutDigits(p, day, 2);
    if (timeOfDay) *p++ = ' ';
  }
  if (timeOfDay) {
    p = PutDigits(p, hour, 2);
    *p++ = ':';
    p = PutDigits(p, minute, 2);
    *p++ = ':';
    p = PutDigits(p, second, 2);
    if (msec) {
      *p++ = '.';
      p = PutDigits(p, msec, 3);
    }
  }
  AText.assign(text, p);
}

// Reads the texts IsoDateTime writes (and "yyyy-mm-ddThh:nn..."); false when
// the text is none of them.
bool ReadIsoDateTime(const std::string& AText, TDateTime& AValue) {
  if (ReadDateTimeText(AText, AValue)) return true;
  // A time of day: "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz".
  int parts[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (int p = 0; p < 4; ++p) {
    size_t digits = p == 3 ? 3 : 2;
    if (i + digits > AText.size()) return false;
    for (size_t k = 0; k < digits; ++k) {
      char c = AText[i + k];
      if (c < '0' || c > '9') return false;
      parts[p] = parts[p] * 10 + (c - '0');
    }
    i += digits;
    if (i == AText.size()) break;
    if (p == 3 || AText[i] != (p == 2 ? '.' : ':')) return false;
    ++i;
  }
  if (i != AText.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  AValue = EncodeTime(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

// Stores one value read from the database into a field of the record being
// appended, converted by the field's type.
void ReadValue(TField* AField, sqlite3_stmt* AStmt, int AColumn) {
  switch (sqlite3_column_type(AStmt, AColumn)) {
    case SQLITE_INTEGER: {
      int64_t v = sqlite3_column_int64(AStmt, AColumn);
      if (AField->DataType() == ftBoolean)
        AField->SetAsBoolean(v != 0);
      else if (AField->DataType() == ftString || AField->DataType() == ftMemo)
        AField->SetAsString(IntToStr(v));
      else
        AField->SetAsLargeInt(v);
      break;
    }
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(AStmt, AColumn);
      if (AField->DataType() == ftString || AField->DataType() == ftMemo)
        AField->SetAsString(FloatToStr(v));
      else
        AField->SetAsFloat(v);
      break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const char* data = static_cast<const char*>(sqlite3_column_blob(AStmt, AColumn));
      std::string v(data ? data : "", data ? static_cast<size_t>(sqlite3_column_bytes(AStmt, AColumn)) : 0);
      TDateTime date;
      if (IsBlobType(AField->DataType()) || AField->DataType() == ftMemo || AField->DataType() == ftString)
        AField->SetData(std::move(v));
      else if (IsDateType(AField->DataType()) && ReadIsoDateTime(v, date))
        AField->SetAsDateTime(date);
      else
        AField->SetAsString(v);
      break;
    }
    default:
      break;
  }
}

}  // namespace

TADODataSet::TADODataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TADODataSet::~TADODataSet() {
  Close();
  SetConnection(nullptr);
}

void TADODataSet::SetConnection(TADOConnection* AConnection) {
  if (AConnection == FConnection) return;
  CheckInactive("SetConnection");
  if (FConnection) {
    auto& list = FConnection->FDataSets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FConnection = AConnection;
  if (FConnection) FConnection->FDataSets.push_back(this);
}

void TADODataSet::InternalOpen() {
  if (!FConnection) throw EDatabaseError("the dataset " + Quoted(Name) + " has no connection");
  FConnection->Open();
  sqlite3* db = FConnection->Handle();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, CommandText.c_str(), static_cast<int>(CommandText.size()), &stmt, &tail);
  struct TFinalizer {
    sqlite3_stmt*& Stmt;
    ~TFinalizer() { sqlite3_finalize(Stmt); }
  } finalizer{stmt};
  if (rc != SQLITE_OK) FConnection->RaiseError(rc, "");
  if (!stmt) throw EDatabaseError("the command text is empty");
  for (const char* t = tail; t && *t; ++t)
    if (static_cast<unsigned char>(*t) > ' ' && *t != ';')
      throw EDatabaseError("only one SQL statement can be run at a time");
  const int columns = sqlite3_column_count(stmt);
  if (columns == 0) throw EDatabaseError("the command " + Quoted(CommandText) + " returns no columns");

  // Fields from the declared types; the table the columns come from.
  FieldDefs().Clear();
  FTable.clear();
  FColumns.assign(static_cast<size_t>(columns), std::string());
  bool oneTable = true;
  for (int c = 0; c < columns; ++c) {
    const char* nameText = sqlite3_column_name(stmt, c);
    std::string name = nameText && *nameText ? nameText : "Column" + std::to_string(c + 1);
    for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n) name = std::string(nameText) + "_" + std::to_string(n);
    const char* decl = sqlite3_column_decltype(stmt, c);
    int size = 0;
    TFieldType type = FieldTypeOfColumn(decl ? decl : "", size);
    FieldDefs().Add(name, type, size);
    const char* table = sqlite3_column_table_name(stmt, c);
    const char* origin = sqlite3_column_origin_name(stmt, c);
    const char* database = sqlite3_column_database_name(stmt, c);
    if (!table || !origin || !database || std::string(database) != "main" || (c > 0 && FTable != table)) {
      oneTable = false;
    } else {
      FTable = table;
      FColumns[static_cast<size_t>(c)] = origin;
    }
  }
  if (!oneTable) FTable.clear();
  CreateFields();

  // The rows, converted by the fields of a dataset of the same definitions.
  PrepareRecords(FRecords);
  int row = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++row;
    FRecords.Append();
    for (int c = 0; c < columns; ++c) {
      try {
        ReadValue(FRecords.Fields(c), stmt, c);
      } catch (const Exception& e) {
        FRecords.Cancel();
        throw EDatabaseError("row " + std::to_string(row) + ", column " + Quoted(FieldDefs().Items(c).Name) + ": " +
                             e.Message());
      }
    }
    FRecords.Post();
  }
  if (rc != SQLITE_DONE) FConnection->RaiseError(rc, "");
}

void TADODataSet::PrepareRecords(TMemDataSet& ARecords) const {
  ARecords.Close();
  ARecords.FieldDefs().Clear();
  for (int i = 0; i < FieldDefList().Count(); ++i) {
    const TFieldDef& def = FieldDefList().Items(i);
    ARecords.FieldDefs().Add(def.Name, def.DataType, def.Size);
  }
  ARecords.CreateDataSet();
}

void TADODataSet::InternalClose() {
  sqlite3_finalize(FInsert);
  FInsert = nullptr;
  sqlite3_finalize(FSelectRow);
  FSelectRow = nullptr;
  FRowIdName.clear();
  FAppendedRowIds.clear();
  FLastPosted.clear();
  FReadBackIndex = -1;
  FReadBack.Close();
  FRecords.Close();
}

int TADODataSet::InternalRecordCount() const {
  return FRecords.RecordCount() + static_cast<int>(FAppendedRowIds.size());
}

const TFieldData& TADODataSet::InternalGetData(int ARecIndex, int AFieldIndex) const {
  const int read = FRecords.RecordCount();
  if (ARecIndex < read) {
    TDataSet::TRecordReader reader(FRecords, ARecIndex);
    return FRecords.Fields(AFieldIndex)->Data();
  }
  if (ARecIndex == InternalRecordCount() - 1) return FLastPosted[static_cast<size_t>(AFieldIndex)];
  if (ARecIndex != FReadBackIndex) ReadBack(ARecIndex);
  TDataSet::TRecordReader reader(FReadBack, 0);
  return FReadBack.Fields(AFieldIndex)->Data();
}

void TADODataSet::ReadBack(int ARecIndex) const {
  sqlite3* db = FConnection->Handle();
  if (!FSelectRow) {
    std::string sql = "SELECT ";
    for (size_t c = 0; c < FColumns.size(); ++c) sql += (c ? ", " : "") + QuotedName(FColumns[c]);
    sql += " FROM " + QuotedName(FTable) + " WHERE " + QuotedName(FRowIdName) + " = ?";
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &FSelectRow, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(FSelectRow);
      FSelectRow = nullptr;
      FConnection->RaiseError(rc, "");
    }
  }
  FReadBackIndex = -1;
  PrepareRecords(FReadBack);
  FReadBack.Append();
  sqlite3_bind_int64(FSelectRow, 1, FAppendedRowIds[static_cast<size_t>(ARecIndex - FRecords.RecordCount())]);
  int rc = sqlite3_step(FSelectRow);
  try {
    if (rc == SQLITE_ROW)
      for (int c = 0; c < FReadBack.FieldCount(); ++c) ReadValue(FReadBack.Fields(c), FSelectRow, c);
  } catch (...) {
    sqlite3_reset(FSelectRow);
    FReadBack.Cancel();
    throw;
  }
  std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
  sqlite3_reset(FSelectRow);
  if (!error.empty()) {
    FReadBack.Cancel();
    throw EDatabaseError(error);
  }
  // A row deleted since by someone else reads as a record of nulls.
  FReadBack.Post();
  FReadBackIndex = ARecIndex;
}

// Records are never removed, so a record's number is its id.
uint64_t TADODataSet::InternalRecordId(int ARecIndex) const { return static_cast<uint64_t>(ARecIndex) + 1; }

int TADODataSet::InternalFindRecordId(uint64_t AId) const {
  return AId >= 1 && AId <= static_cast<uint64_t>(InternalRecordCount()) ? static_cast<int>(AId - 1) : -1;
}

void TADODataSet::InternalDelete(int) {
  throw EDatabaseError("records of " + Quoted(CommandText) + " cannot be deleted: the dataset only appends");
}

void TADODataSet::PrepareInsert() {
  if (FTable.empty())
    throw EDatabaseError("records cannot be appended to " + Quoted(CommandText) +
                         ": its columns do not all come from one table");
  std::string sql = "INSERT INTO " + QuotedName(FTable) + " (";
  std::string values;
  for (size_t c = 0; c < FColumns.size(); ++c) {
    sql += (c ? ", " : "") + QuotedName(FColumns[c]);
    values += c ? ", ?" : "?";
  }
  sql += ") VALUES (" + values + ")";
  int rc = sqlite3_prepare_v2(FConnection->Handle(), sql.c_str(), -1, &FInsert, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(FInsert);
    FInsert = nullptr;
    FConnection->RaiseError(rc, "");
  }
  FRowIdName = RowIdName(FConnection->Handle(), FTable);
  FDateTexts.assign(FColumns.size(), std::string());
  FBindAs.clear();
  for (int f = 0; f < FieldCount(); ++f) {
    const TFieldType type = Fields(f)->DataType();
    FBindAs.push_back(IsDateType(type) ? baDate : IsBlobType(type) ? baBlob : baValue);
  }
}

void TADODataSet::BindValue(int AIndex, const TFieldData& AValue) {
  const int at = AIndex + 1;
  const TBindAs bindAs = FBindAs[static_cast<size_t>(AIndex)];
  if (const int64_t* i = std::get_if<int64_t>(&AValue)) {
    sqlite3_bind_int64(FInsert, at, *i);
  } else if (const double* d = std::get_if<double>(&AValue)) {
    if (bindAs == baDate) {
      std::string& text = FDateTexts[static_cast<size_t>(AIndex)];
      IsoDateTime(*d, text);
      sqlite3_bind_text64(FInsert, at, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    } else {
      sqlite3_bind_double(FInsert, at, *d);
    }
  } else if (const std::string* s = std::get_if<std::string>(&AValue)) {
    // Bytes that are no text (a blob copied into a text column) stay bytes.
    if (bindAs == baBlob || !IsValidUtf8(*s))
      sqlite3_bind_blob64(FInsert, at, s->data(), s->size(), SQLITE_STATIC);
    else
      sqlite3_bind_text64(FInsert, at, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
  } else {
    sqlite3_bind_null(FInsert, at);
  }
}

int TADODataSet::InternalPost(int ARecIndex, std::vector<TFieldData>&& AValues) {
  if (ARecIndex >= 0)
    throw EDatabaseError("records of " + Quoted(CommandText) + " cannot be changed: the dataset only appends");
  if (!FInsert) PrepareInsert();
  for (int f = 0; f < FieldCount(); ++f) BindValue(f, AValues[static_cast<size_t>(f)]);
  int rc = sqlite3_step(FInsert);
  // The message is taken before the statement is made ready again.
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(FConnection->Handle());
  // (Every parameter is bound again for the next record: no need to clear.)
  sqlite3_reset(FInsert);
  if (rc != SQLITE_DONE) FConnection->RaiseErrorText(rc, "", error);

  if (FRowIdName.empty()) {
    // No row id to read the record back by: it is kept here.
    const int index = FRecords.RecordCount();
    FRecords.AppendRecords(1);
    for (int f = 0; f < FieldCount(); ++f) {
      const TFieldData& value = AValues[static_cast<size_t>(f)];
      if (const int64_t* i = std::get_if<int64_t>(&value))
        FRecords.StoreInteger(index, f, *i);
      else if (const double* d = std::get_if<double>(&value))
        FRecords.StoreFloat(index, f, *d);
      else if (const std::string* s = std::get_if<std::string>(&value))
        FRecords.StoreText(index, f, *s);
    }
    return index;
  }
  FAppendedRowIds.push_back(sqlite3_last_insert_rowid(FConnection->Handle()));
  if (FReadBackIndex == InternalRecordCount() - 1) FReadBackIndex = -1;
  // The posted values become the last record's; the vector given back keeps
  // its room for the next record's edit buffer.
  FLastPosted.swap(AValues);
  return InternalRecordCount() - 1;
}

}  // namespace kv
