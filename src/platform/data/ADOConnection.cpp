// The database connection over SQLite: connection string, opening the file,
// table names, single statements and transactions.
#include <sqlite3.h>

#include <algorithm>

#include "platform/data/ADODB.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"

namespace kv {

namespace {

// The provider whose connection strings the embedded engine serves.
constexpr const char* EmbeddedProvider = "Microsoft.Jet.OLEDB.4.0";

// The value of AKey in a "key=value;key=value" text ("" when absent).
std::string ConnectionValue(const std::string& AText, const std::string& AKey) {
  size_t start = 0;
  while (start <= AText.size()) {
    size_t end = AText.find(';', start);
    std::string part = AText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t eq = part.find('=');
    if (eq != std::string::npos && SameTextAscii(Trim(part.substr(0, eq)), AKey)) {
      std::string value = Trim(part.substr(eq + 1));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

// Whether only blanks and semicolons follow a statement.
bool IsBlankTail(const char* ATail) {
  for (; ATail && *ATail; ++ATail)
    if (static_cast<unsigned char>(*ATail) > ' ' && *ATail != ';') return false;
  return true;
}

}  // namespace

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

TADOConnection::~TADOConnection() {
  Close();
  for (TADODataSet* d : FDataSets) d->FConnection = nullptr;
}

std::string TADOConnection::DataSource() const { return ConnectionValue(ConnectionString, "Data Source"); }

void TADOConnection::RaiseError(int ACode, const std::string& AWhat) const {
  if ((ACode & 0xFF) == SQLITE_NOTADB) throw EDatabaseError(Quoted(FFileName) + " is not an SQLite database");
  std::string detail = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(ACode);
  throw EDatabaseError(AWhat.empty() ? detail : AWhat + ": " + detail);
}

void TADOConnection::CheckConnected() const {
  if (!FDb) throw EDatabaseError("the connection is not open");
}

sqlite3* TADOConnection::Handle() const {
  CheckConnected();
  return FDb;
}

void TADOConnection::SetConnected(bool AValue) {
  if (AValue == Connected()) return;
  if (!AValue) {
    // The datasets close first: their statements belong to the database.
    std::vector<TADODataSet*> dataSets = FDataSets;
    for (TADODataSet* d : dataSets) d->Close();
    sqlite3_close_v2(FDb);  // rolls back an open transaction
    FDb = nullptr;
    return;
  }
  std::string provider = ConnectionValue(ConnectionString, "Provider");
  if (!SameTextAscii(provider, EmbeddedProvider))
    throw EDatabaseError("provider " + Quoted(provider) + " is not available (the database files are opened through " +
                         Quoted(EmbeddedProvider) + ")");
  FFileName = DataSource();
  if (FFileName.empty()) throw EDatabaseError("the connection string names no Data Source");
  if (DirectoryExists(FFileName))
    throw EDatabaseError("cannot open database " + Quoted(FFileName) + ": it is a folder");
  if (!FileExists(FFileName))
    throw EDatabaseError("cannot open database " + Quoted(FFileName) + ": the file does not exist");
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time (the one that runs the
  // command), so the engine need not lock it around every call.
  int rc = sqlite3_open_v2(FFileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  FDb = db;
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, 5000);
    // The file's header is read by the first statement: a file that is not
    // a database fails here rather than at the first use.
    rc = sqlite3_exec(FDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    try {
      RaiseError(rc, "cannot open database " + Quoted(FFileName));
    } catch (...) {
      sqlite3_close_v2(FDb);
      FDb = nullptr;
      throw;
    }
  }
}

void TADOConnection::GetTableNames(std::vector<std::string>& AList, bool ASystemTables) {
  Open();
  std::string sql = "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')";
  if (!ASystemTables) sql += " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  sql += " ORDER BY name";
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr);
  if (rc != SQLITE_OK) RaiseError(rc, "cannot read the table names of " + Quoted(FFileName));
  AList.clear();
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    AList.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) RaiseError(rc, "cannot read the table names of " + Quoted(FFileName));
}

void TADOConnection::Execute(const std::string& ACommandText) {
  Open();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(FDb, ACommandText.c_str(), static_cast<int>(ACommandText.size()), &stmt, &tail);
  if (rc != SQLITE_OK) RaiseError(rc, "");
  if (!stmt) throw EDatabaseError("the command text is empty");
  if (!IsBlankTail(tail)) {
    sqlite3_finalize(stmt);
    throw EDatabaseError("only one SQL statement can be run at a time");
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) RaiseError(rc, "");
}

void TADOConnection::BeginTrans() {
  Open();
  if (InTransaction()) throw EDatabaseError("a transaction is already open");
  Execute("BEGIN");
}

void TADOConnection::CommitTrans() {
  CheckConnected();
  Execute("COMMIT");
}

void TADOConnection::RollbackTrans() {
  CheckConnected();
  Execute("ROLLBACK");
}

bool TADOConnection::InTransaction() const { return FDb && !sqlite3_get_autocommit(FDb); }

}  // namespace kv
