// The embedded SQLite engine behind the loaders, the demo database and the
// database connection: one owner of connections and statements, and one
// place that turns the engine's result codes into errors.
//
// Every failure raises EDatabaseError whose message starts with the caller's
// words for what was being done (AWhat) and ends with the engine's own
// explanation; a file that is not an SQLite database is named as such.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/DB.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class TSqliteStatement;

class TSqliteDatabase {
 public:
  enum TMode { ReadOnly, ReadWrite, ReadWriteCreate };

  // Opens APath; AWhat names the attempt in error messages.
  TSqliteDatabase(const std::string& APath, TMode AMode, const std::string& AWhat);
  ~TSqliteDatabase();
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  sqlite3* Handle() const { return FDb; }
  const std::string& Path() const { return FPath; }

  // Runs ASql (any number of statements, no rows wanted).
  void Exec(const std::string& ASql, const std::string& AWhat);
  // Raises the error of result code ACode with AWhat in front.
  [[noreturn]] void Raise(int ACode, const std::string& AWhat) const;

 private:
  sqlite3* FDb = nullptr;
  std::string FPath;
};

class TSqliteStatement {
 public:
  // Prepares the first statement of ASql.  ATail, when given, receives the
  // text after it; an empty statement leaves the statement null (IsEmpty).
  TSqliteStatement(TSqliteDatabase& ADb, std::string_view ASql, const std::string& AWhat,
                   std::string_view* ATail = nullptr);
  ~TSqliteStatement();
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  sqlite3_stmt* Handle() const { return FStmt; }
  bool IsEmpty() const { return FStmt == nullptr; }

  // Parameters by their name in the statement (":id"); an unknown name is a
  // programming error and raises.  Texts and blobs are copied.
  void Bind(const char* AName, int64_t AValue);
  void Bind(const char* AName, double AValue);
  void Bind(const char* AName, std::string_view AText);
  void BindBlob(const char* AName, std::string_view ABytes);
  void BindNull(const char* AName);

  // True for a row, false when done; errors raise with AWhat.
  bool Step(const std::string& AWhat);
  // Ready for the next run: reset, every parameter NULL again.
  void Restart();

 private:
  int Index(const char* AName) const;
  TSqliteDatabase& FDb;
  sqlite3_stmt* FStmt = nullptr;
};

}  // namespace kv
