// The database connection and dataset pair of the class library stand-in,
// over SQLite.
//
// `TADOConnection` opens the file named by its connection string's
// "Data Source" as an SQLite database (the provider "Microsoft.Jet.OLEDB.4.0"
// is served by the embedded engine; an empty file is an empty database).  It
// lists the tables and views (`GetTableNames`, without the engine's own
// tables), runs one SQL statement at a time (`Execute`) and groups changes in
// a transaction (`BeginTrans`, `CommitTrans`, `RollbackTrans`).
//
// `TADODataSet` runs its `CommandText` (one SELECT) on its connection when it
// is opened: the fields come from the columns' declared types, the records
// from the rows.  Records appended and posted are inserted into the table
// the columns come from, at once, one INSERT per row; editing and deleting
// records are refused (EDatabaseError).  Appended records are not held in
// memory (a copy of a big table would hold it twice): the last one posted
// keeps its values, earlier ones are read back from their table row when
// asked for (tables without row ids keep them in memory instead).
//
// Values are stored as SQLite users expect: integers and reals as numbers,
// Booleans as 0 and 1, dates as "yyyy-mm-dd" text and date-times as
// "yyyy-mm-dd hh:nn:ss" text (".zzz" added when there are milliseconds; a
// date-time at midnight is written as its date, a time of day without a
// date as "hh:nn:ss"), blobs as blobs, texts as text (bytes that are not
// UTF-8, for example a blob copied into a text column, as a blob), nulls as
// NULL.
//
// Declared column types give these field types: a type containing "INT"
// ftLargeint (SQLite integers have 64 bits), BIT / BOOLEAN ftBoolean,
// NUMERIC / DECIMAL / REAL / FLOAT / DOUBLE / MONEY ftFloat, DATE, TIME,
// DATETIME ftDateTime, TEXT / MEMO / CLOB ftMemo, CHAR / VARCHAR (n) ftString
// of size n (no size: ftMemo), IMAGE / BLOB / no type ftBlob.
//
// Failures raise EDatabaseError naming the database file and what went
// wrong: a missing file, a file that is not an SQLite database, an unknown
// provider, a statement error (SQLite's own message), more than one
// statement in a command text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/MemDataSet.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class TADODataSet;

class TADOConnection : public TComponent {
 public:
  explicit TADOConnection(TComponent* AOwner = nullptr);
  ~TADOConnection() override;

  // "Provider=...;Data Source=FILE;..." (keys without case, blanks around
  // keys and unquoted values ignored; a value in double or single quotes is
  // taken as it stands, a doubled quote inside it being one quote).
  // Changing it does not reconnect.
  std::string ConnectionString;
  // Kept for the class library's sake; the engine asks for no login.
  bool LoginPrompt = true;

  bool Connected() const { return FDb != nullptr; }
  // Connecting opens the file (read and write); disconnecting rolls back an
  // open transaction and closes the datasets that use the connection.
  void SetConnected(bool AValue);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  // The file the connection string names.
  std::string DataSource() const;

  // These connect first when the connection is closed.
  // The names of the tables and views, in the order of their names
  // (ASystemTables adds the engine's own tables).
  void GetTableNames(std::vector<std::string>& AList, bool ASystemTables = false);
  // Runs exactly one SQL statement; any text after it but blanks and a
  // semicolon is refused before anything runs.  Rows it returns are dropped.
  void Execute(const std::string& ACommandText);
  void BeginTrans();

  // These need an open connection.
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  // The open database, for the datasets of the connection.
  sqlite3* Handle() const;

 private:
  friend class TADODataSet;
  [[noreturn]] void RaiseError(int ACode, const std::string& AWhat) const;
  // The same with the engine's message taken before (ADetail).
  [[noreturn]] void RaiseErrorText(int ACode, const std::string& AWhat, std::string ADetail) const;
  void CheckConnected() const;

  sqlite3* FDb = nullptr;
  std::string FFileName;
  std::vector<TADODataSet*> FDataSets;
};

// AValue as it goes into a connection string: as it is when it holds no
// semicolon or quote and no leading or trailing blank, else in double quotes
// (a file name such as "a.db;x.db" stays one file name).
std::string ConnectionStringValue(const std::string& AValue);

// Whether AName is a keyword of the connection's SQL (any case): such a
// name must be quoted to be used as a name.
bool IsSqlKeyword(const std::string& AName);

class TADODataSet : public TDataSet {
 public:
  explicit TADODataSet(TComponent* AOwner = nullptr);
  ~TADODataSet() override;

  TADOConnection* Connection() const { return FConnection; }
  // The dataset must be closed.
  void SetConnection(TADOConnection* AConnection);
  // One SELECT statement; read when the dataset opens.
  std::string CommandText;

 protected:
  int InternalRecordCount() const override;
  const TFieldData& InternalGetData(int ARecIndex, int AFieldIndex) const override;
  int InternalPost(int ARecIndex, std::vector<TFieldData>&& AValues) override;
  void InternalDelete(int ARecIndex) override;
  uint64_t InternalRecordId(int ARecIndex) const override;
  int InternalFindRecordId(uint64_t AId) const override;
  void InternalOpen() override;
  void InternalClose() override;

 private:
  friend class TADOConnection;
  // Makes the INSERT statement of the table the columns come from, and
  // finds the name under which its rows' ids can be read back.
  void PrepareInsert();
  // Binds the value of field AIndex for the INSERT.
  void BindValue(int AIndex, const TFieldData& AValue);
  // Reads appended record ARecIndex back from its table row into FReadBack.
  void ReadBack(int ARecIndex) const;
  // A fresh empty dataset of this dataset's field definitions.
  void PrepareRecords(TMemDataSet& ARecords) const;

  TADOConnection* FConnection = nullptr;
  // The records read when the dataset opened (and, for a table without row
  // ids, the appended ones); they hold the fields' canonical values.
  TMemDataSet FRecords;
  // The table rows are appended to and its column names, per field ("" when
  // the column is an expression).
  std::string FTable;
  std::vector<std::string> FColumns;
  sqlite3_stmt* FInsert = nullptr;
  // The name of the table's row id ("" when it has none: appended records
  // are then kept in FRecords), and the row id of every record appended
  // since the dataset opened, in order.
  std::string FRowIdName;
  std::vector<int64_t> FAppendedRowIds;
  // The values of the record appended last, as posted.
  std::vector<TFieldData> FLastPosted;
  // An earlier appended record read back (FReadBackIndex: its record index,
  // -1 when none) and the statement that reads it.
  mutable TMemDataSet FReadBack;
  mutable int FReadBackIndex = -1;
  mutable sqlite3_stmt* FSelectRow = nullptr;
  // How each field's values are bound: as they are, floats as date texts,
  // texts as blobs.
  enum TBindAs : uint8_t { baValue, baDate, baBlob };
  std::vector<TBindAs> FBindAs;
  // The text of a date bound last (bound without a copy: it lives until
  // the next row is bound).
  std::vector<std::string> FDateTexts;
};

}  // namespace kv
