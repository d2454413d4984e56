// Test helper: reads an SQLite file with the engine's own API, every value
// shown with its storage class ("integer:5", "real:1.5", "text:abc",
// "blob:<hex>", "null"), so that a test sees exactly what was stored.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::testing {

using TSqlRows = std::vector<std::vector<std::string>>;

inline TSqlRows SqlRows(const std::string& ADatabase, const std::string& ASql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ADatabase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + ADatabase);
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, ASql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(error + " in " + ASql);
  }
  TSqlRows rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          row.push_back("integer:" + std::to_string(sqlite3_column_int64(stmt, c)));
          break;
        case SQLITE_FLOAT: {
          char text[40];
          std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(stmt, c));
          row.push_back(std::string("real:") + text);
          break;
        }
        case SQLITE_TEXT:
          row.push_back("text:" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
          break;
        case SQLITE_BLOB: {
          const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, c));
          std::string hex = "blob:";
          for (int i = 0; i < sqlite3_column_bytes(stmt, c); ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", data[i]);
            hex += pair;
          }
          row.push_back(hex);
          break;
        }
        default:
          row.push_back("null");
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// The single value of a query ("" when it returns no row).
inline std::string SqlValue(const std::string& ADatabase, const std::string& ASql) {
  TSqlRows rows = SqlRows(ADatabase, ASql);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

}  // namespace kv::testing
