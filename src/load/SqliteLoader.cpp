// SQLite loader: runs one statement read-only and turns its columns into
// fields and its rows into records.
#include "load/SqliteLoader.h"

#include <sqlite3.h>

#include <vector>

#include "platform/data/ColumnProfile.h"
#include "platform/data/DBFields.h"
#include "platform/data/ScopeGuards.h"
#include "platform/data/Sqlite.h"
#include "platform/system/Files.h"

namespace kv {

namespace {

// Wraps a name in double quotes for the messages only; any quote inside the name is left as it is.
std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

// True when the SQL after the first statement holds only spaces, control bytes and semicolons, so
// "SELECT 1; " counts as one statement and "SELECT 1; SELECT 2" does not; any byte of 0x80 or
// above counts as text.
bool IsBlank(std::string_view ATail) {
  for (char c : ATail)
    if (static_cast<unsigned char>(c) > ' ' && c != ';') return false;
  return true;
}

// The field types that take a number as its text (IntToStr, FloatToStr) rather than as a number,
// used when a column resolved to text but a row held an integer or a float.
bool HoldsText(TFieldType AType) {
  switch (AType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftGraphic:
      return true;
    default:
      return false;
  }
}

// Stores one SQLite value into its field of the record being appended.
void StoreValue(TField* AField, const TFieldData& AValue, bool AIsBlob) {
  // Dispatches on the alternative the variant holds; a cell that holds none of these three is not
  // set.
  if (const int64_t* i = std::get_if<int64_t>(&AValue)) {
    // Any non-zero integer is true.
    if (AField->DataType() == ftBoolean)
      AField->SetAsBoolean(*i != 0);
    else if (HoldsText(AField->DataType()))
      AField->SetAsString(IntToStr(*i));
    else
      AField->SetAsLargeInt(*i);
  } else if (const double* d = std::get_if<double>(&AValue)) {
    if (HoldsText(AField->DataType()))
      AField->SetAsString(FloatToStr(*d));
    else
      AField->SetAsFloat(*d);
  } else if (const std::string* s = std::get_if<std::string>(&AValue)) {
    // Blobs and texts are both held as std::string, so the flag from the cell's SQLite type
    // decides: raw bytes through SetData, text through the field's SetAsString conversion.
    if (AIsBlob)
      AField->SetData(*s);
    else
      AField->SetAsString(*s);
  }
}

// Every row is read and profiled before the dataset is touched, so a failure while opening,
// preparing or stepping leaves the dataset as it was; a failure while storing a value comes after
// it has been cleared and rebuilt.
void RunStatement(const std::string& ADatabase, const std::string& ASql, const std::string& AWhat,
                  TMemDataSet& ADataSet, const TLoadProgress& AProgress) {
  if (DirectoryExists(ADatabase))
    throw EDatabaseError("cannot open database " + Quoted(ADatabase) + ": it is a folder");
  if (!FileExists(ADatabase))
    throw EDatabaseError("cannot open database " + Quoted(ADatabase) + ": the file does not exist");
  TSqliteDatabase db(ADatabase, TSqliteDatabase::ReadOnly, "cannot open database " + Quoted(ADatabase));
  // Receives the SQL left after the first statement, which must be blank for the run to go on.
  std::string_view tail;
  TSqliteStatement statement(db, ASql, AWhat, &tail);
  if (statement.IsEmpty()) throw EDatabaseError(AWhat + ": the query is empty");
  if (!IsBlank(tail)) throw EDatabaseError(AWhat + ": only one SQL statement can be run");
  sqlite3_stmt* const stmt = statement.Handle();
  int columns = sqlite3_column_count(stmt);
  // A statement that returns no data has no columns and is refused before any step runs it.
  if (columns == 0) throw EDatabaseError(AWhat + ": the statement returns no columns");

  // Read every row first: the field types depend on all values.
  std::vector<TColumnProfile> profiles(static_cast<size_t>(columns));
  std::vector<std::vector<TFieldData>> rows;
  // Blob and text cells look alike once held as strings, so the columns that held a blob are kept
  // per row for StoreValue.
  std::vector<std::vector<size_t>> blobCells;  // per row: columns holding blobs
  while (statement.Step(AWhat)) {
    std::vector<TFieldData> row(static_cast<size_t>(columns));
    std::vector<size_t> blobs;
    for (int c = 0; c < columns; ++c) {
      TColumnProfile& profile = profiles[static_cast<size_t>(c)];
      // Each cell is profiled by its own storage class, so one column may mix types across rows;
      // SQLITE_NULL falls to default, adds nothing to the profile and leaves the cell as
      // constructed.
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: {
          int64_t v = sqlite3_column_int64(stmt, c);
          row[static_cast<size_t>(c)] = v;
          profile.AddInteger(v);
          break;
        }
        case SQLITE_FLOAT: {
          double v = sqlite3_column_double(stmt, c);
          row[static_cast<size_t>(c)] = v;
          profile.AddFloat(v);
          break;
        }
        case SQLITE_TEXT: {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          // The length is taken after sqlite3_column_text, as SQLite requires for the byte count
          // of the text form, so a text with NUL bytes keeps its full length.
          std::string v(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
          profile.AddText(v);
          row[static_cast<size_t>(c)] = std::move(v);
          break;
        }
        case SQLITE_BLOB: {
          const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
          size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
          row[static_cast<size_t>(c)] = std::string(data ? data : "", data ? size : 0);
          profile.AddBlob(size);
          blobs.push_back(static_cast<size_t>(c));
          break;
        }
        default:
          break;
      }
    }
    rows.push_back(std::move(row));
    blobCells.push_back(std::move(blobs));
    if (AProgress && rows.size() % LoadProgressStep == 0) AProgress(static_cast<int>(rows.size()));
  }
  // Once more with the total, also when it is zero or not a multiple of the step.
  if (AProgress) AProgress(static_cast<int>(rows.size()));

  ADataSet.Close();
  ADataSet.FieldDefs().Clear();
  for (int c = 0; c < columns; ++c) {
    const char* nameText = sqlite3_column_name(stmt, c);
    std::string name = nameText && *nameText ? nameText : "Column" + std::to_string(c + 1);
    // A name already taken gets _1, _2 and so on until it is free: three columns named id become
    // id, id_1 and id_2.
    for (int n = 1; ADataSet.FieldDefs().IndexOf(name) >= 0; ++n)
      name = std::string(nameText ? nameText : "Column") + "_" + std::to_string(n);
    int declaredSize = 0;
    const char* decl = sqlite3_column_decltype(stmt, c);
    // The declared type (none for an expression) gives a preferred type and size, which Resolve
    // combines with the profile of the values read.
    TFieldType declared = FieldTypeOfDeclaration(decl ? decl : "", declaredSize);
    int size = 0;
    TFieldType type = profiles[static_cast<size_t>(c)].Resolve(declared, declaredSize, size);
    ADataSet.FieldDefs().Add(name, type, size);
  }
  ADataSet.CreateDataSet();
  ADataSet.Reserve(rows.size());
  TDisabledControls disabled(ADataSet);
  for (size_t r = 0; r < rows.size(); ++r) {
    ADataSet.Append();
    for (int c = 0; c < columns; ++c) {
      bool blob = false;
      for (size_t b : blobCells[r]) blob = blob || b == static_cast<size_t>(c);
      try {
        StoreValue(ADataSet.Fields(c), rows[r][static_cast<size_t>(c)], blob);
      } catch (const Exception& e) {
        throw EDatabaseError(AWhat + ", row " + std::to_string(r + 1) + ": " + e.Message());
      }
    }
    ADataSet.Post();
    // The row's values are freed once posted, so memory held by the copy read first shrinks as the
    // dataset fills.
    rows[r].clear();
  }
  ADataSet.First();
}

}  // namespace

// Each double quote in the name is doubled, the SQL rule for quoted identifiers, so my"t becomes
// "my""t" and cannot end the identifier early.
void LoadSqliteTable(const std::string& ADatabase, const std::string& ATable, TMemDataSet& ADataSet,
                     const TLoadProgress& AProgress) {
  std::string quotedName;
  for (char c : ATable) {
    if (c == '"') quotedName.push_back('"');
    quotedName.push_back(c);
  }
  RunStatement(ADatabase, "SELECT * FROM \"" + quotedName + "\"",
               "cannot read table " + Quoted(ATable) + " from " + Quoted(ADatabase), ADataSet, AProgress);
}

void LoadSqliteQuery(const std::string& ADatabase, const std::string& ASql, TMemDataSet& ADataSet,
                     const TLoadProgress& AProgress) {
  RunStatement(ADatabase, ASql, "query failed on " + Quoted(ADatabase), ADataSet, AProgress);
}

}  // namespace kv
