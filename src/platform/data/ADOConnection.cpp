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

// The value of AKey in a "key=value;key=value" text ("" when absent).  A
// value in double or single quotes is taken as it stands between them
// (semicolons and blanks included; a doubled quote is one quote), so that a
// file name is never read as further options.
std::string ConnectionValue(const std::string& AText, const std::string& AKey) {
  size_t at = 0;
  while (at < AText.size()) {
    size_t eq = AText.find('=', at);
    size_t semicolon = AText.find(';', at);
    if (eq == std::string::npos) break;
    if (semicolon != std::string::npos && semicolon < eq) {  // a part without a value
      at = semicolon + 1;
      continue;
    }
    const bool wanted = SameTextAscii(Trim(AText.substr(at, eq - at)), AKey);
    size_t v = eq + 1;
    while (v < AText.size() && AText[v] == ' ') ++v;
    std::string value;
    if (v < AText.size() && (AText[v] == '"' || AText[v] == '\'')) {
      const char quote = AText[v];
      size_t i = v + 1;
      for (; i < AText.size(); ++i) {
        if (AText[i] != quote) {
          value += AText[i];
        } else if (i + 1 < AText.size() && AText[i + 1] == quote) {
          value += quote;
          ++i;
        } else {
          break;
        }
      }
      at = AText.find(';', i);
    } else {
      size_t end = AText.find(';', v);
      value = Trim(AText.substr(v, end == std::string::npos ? std::string::npos : end - v));
      at = end;
    }
    if (wanted) return value;
    if (at == std::string::npos) break;
    ++at;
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

std::string ConnectionStringValue(const std::string& AValue) {
  const bool plain = AValue.find_first_of(";\"'") == std::string::npos && Trim(AValue) == AValue;
  if (plain) return AValue;
  std::string quoted = "\"";
  for (char c : AValue) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

bool IsSqlKeyword(const std::string& AName) {
  return sqlite3_keyword_check(AName.data(), static_cast<int>(AName.size())) != 0;
}

void TADOConnection::RaiseError(int ACode, const std::string& AWhat) const {
  RaiseErrorText(ACode, AWhat, FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(ACode));
}

void TADOConnection::RaiseErrorText(int ACode, const std::string& AWhat, std::string ADetail) const {
  const int primary = ACode & 0xFF;
  if (primary == SQLITE_NOTADB) throw EDatabaseError(Quoted(FFileName) + " is not an SQLite database");
  // Errors of the file itself name it: a full disk, a read or write error,
  // a file that became read-only or cannot be opened.
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
      primary == SQLITE_CANTOPEN || primary == SQLITE_CORRUPT)
    ADetail = Quoted(FFileName) + ": " + ADetail;
  throw EDatabaseError(AWhat.empty() ? ADetail : AWhat + ": " + ADetail);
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
  // The name is a path: one that would read as an URI is made relative
  // to the current folder explicitly.
  std::string path = FFileName.compare(0, 5, "file:") == 0 ? "./" + FFileName : FFileName;
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time (the one that runs the
  // command), so the engine need not lock it around every call.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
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
