// Connections and statements of the embedded SQLite engine.
#include "platform/data/Sqlite.h"

#include <sqlite3.h>

#include "platform/system/Files.h"

namespace kv {

TSqliteDatabase::TSqliteDatabase(const std::string& APath, TMode AMode, const std::string& AWhat) : FPath(APath) {
  // ReadWriteCreate is the only mode that creates a missing file.
  const int flags = AMode == ReadOnly    ? SQLITE_OPEN_READONLY
                    : AMode == ReadWrite ? SQLITE_OPEN_READWRITE
                                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(APath.c_str(), &FDb, flags, nullptr);
  // Because the constructor throws, the destructor never runs, so this catch is the only place the
  // failed handle gets closed.
  if (rc != SQLITE_OK) {
    // The handle's message is gone once it is closed: raise with it first.
    try {
      Raise(rc, AWhat);
    } catch (...) {
      sqlite3_close(FDb);
      FDb = nullptr;
      throw;
    }
  }
}

TSqliteDatabase::~TSqliteDatabase() { sqlite3_close(FDb); }

void TSqliteDatabase::Exec(const std::string& ASql, const std::string& AWhat) {
  const int rc = sqlite3_exec(FDb, ASql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Raise(rc, AWhat);
}

void TSqliteDatabase::Raise(int ACode, const std::string& AWhat) const {
  // Masking with 0xFF reduces an extended result code to its primary code.
  if ((ACode & 0xFF) == SQLITE_NOTADB) throw EDatabaseError("\"" + FPath + "\" is not an SQLite database");
  // Without a handle, only the generic text for the code is available.
  throw EDatabaseError(AWhat + ": " + (FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(ACode)));
}

TSqliteStatement::TSqliteStatement(TSqliteDatabase& ADb, std::string_view ASql, const std::string& AWhat,
                                   std::string_view* ATail)
    : FDb(ADb) {
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(ADb.Handle(), ASql.data(), static_cast<int>(ASql.size()), &FStmt, &tail);
  if (rc != SQLITE_OK) ADb.Raise(rc, AWhat);
  // The tail is derived as an offset into ASql, and a null tail gives an empty view.
  if (ATail) *ATail = tail ? ASql.substr(static_cast<size_t>(tail - ASql.data())) : std::string_view();
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(FStmt); }

int TSqliteStatement::Index(const char* AName) const {
  // SQLite reports an unknown name as index 0.
  const int index = sqlite3_bind_parameter_index(FStmt, AName);
  if (index == 0) throw EDatabaseError(std::string("the statement has no parameter ") + AName);
  return index;
}

void TSqliteStatement::Bind(const char* AName, int64_t AValue) { sqlite3_bind_int64(FStmt, Index(AName), AValue); }

void TSqliteStatement::Bind(const char* AName, double AValue) { sqlite3_bind_double(FStmt, Index(AName), AValue); }

void TSqliteStatement::Bind(const char* AName, std::string_view AText) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view may end after the call.
  sqlite3_bind_text(FStmt, Index(AName), AText.data(), static_cast<int>(AText.size()), SQLITE_TRANSIENT);
}

void TSqliteStatement::BindBlob(const char* AName, std::string_view ABytes) {
  sqlite3_bind_blob(FStmt, Index(AName), ABytes.data(), static_cast<int>(ABytes.size()), SQLITE_TRANSIENT);
}

void TSqliteStatement::BindNull(const char* AName) { sqlite3_bind_null(FStmt, Index(AName)); }

bool TSqliteStatement::Step(const std::string& AWhat) {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any code other than a row or done raises, and Raise does not return.
  FDb.Raise(rc, AWhat);
}

void TSqliteStatement::Restart() {
  sqlite3_reset(FStmt);
  // Resetting alone would keep the old values, so the bindings are cleared as well.
  sqlite3_clear_bindings(FStmt);
}

}  // namespace kv
