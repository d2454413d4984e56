// The database connection and dataset over SQLite: opening files, table
// names, single statements, transactions, and values as stored and read back.
#include <gtest/gtest.h>

#include "platform/data/ADODB.h"
#include "platform/data/DBFields.h"
#include "platform/system/SysUtils.h"
#include "support/SqliteQuery.h"
#include "support/TestErrors.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::MessageOf;
using testing::SqlRows;
using testing::SqlValue;
using testing::TScratchDir;

std::string ConnectionTo(const std::string& AFile) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + AFile + ";Persist Security Info=False ";
}

TEST(ADOConnection, OpensExistingFilesOnlyAndNamesTheFileInErrors) {
  TScratchDir dir;
  dir.Write("empty.db", "");
  dir.Write("text.db", std::string(4096, 'x'));
  const struct {
    std::string ConnectionString;
    std::string Error;  // "" when the connection opens
  } cases[] = {
      {ConnectionTo(dir.File("empty.db")), ""},
      {"provider = microsoft.jet.oledb.4.0 ; data source = \"" + dir.File("empty.db") + "\"", ""},
      {ConnectionTo(dir.File("missing.db")),
       "cannot open database \"" + dir.File("missing.db") + "\": the file does not exist"},
      {ConnectionTo(dir.File("text.db")), "\"" + dir.File("text.db") + "\" is not an SQLite database"},
      {ConnectionTo(dir.Path()), "cannot open database \"" + dir.Path() + "\": it is a folder"},
      {"Provider=Other;Data Source=" + dir.File("empty.db"),
       "provider \"Other\" is not available (the database files are opened through \"Microsoft.Jet.OLEDB.4.0\")"},
      {"Provider=Microsoft.Jet.OLEDB.4.0", "the connection string names no Data Source"},
  };
  for (const auto& c : cases) {
    TADOConnection conn;
    conn.ConnectionString = c.ConnectionString;
    EXPECT_EQ(MessageOf<Exception>([&] { conn.Open(); }), c.Error) << c.ConnectionString;
    EXPECT_EQ(conn.Connected(), c.Error.empty());
  }
}

// A value is quoted when it holds what the connection string would read
// otherwise, and the quoted value comes back as it was.
TEST(ADOConnection, DataSourceValuesKeepSemicolonsQuotesAndBlanks) {
  const struct {
    const char* Value;
    const char* Written;
  } cases[] = {
      {"/d/a.db", "/d/a.db"},
      {"/d/订单 数据.db", "/d/订单 数据.db"},
      {"/d/a.db;x.db", "\"/d/a.db;x.db\""},
      {"/d/a.db ", "\"/d/a.db \""},
      {" /d/a.db", "\" /d/a.db\""},
      {"/d/q\"a.db", "\"/d/q\"\"a.db\""},
      {"/d/'a'.db", "\"/d/'a'.db\""},
      {"/d/a.db;Provider=Other", "\"/d/a.db;Provider=Other\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionStringValue(c.Value), c.Written);
    TADOConnection conn;
    conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ConnectionStringValue(c.Value) +
                            ";Persist Security Info=False ";
    EXPECT_EQ(conn.DataSource(), c.Value);
  }
  // Single quotes serve as well; a part without a value is skipped.
  TADOConnection conn;
  conn.ConnectionString = "x; Data Source = 'a;b''c.db' ;Provider=Microsoft.Jet.OLEDB.4.0";
  EXPECT_EQ(conn.DataSource(), "a;b'c.db");
}

// A full disk or a write error names the database file.
TEST(ADOConnection, AFullDiskNamesTheFile) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Execute("create table t(x)");
  // The engine's page limit stands in for the disk: the same error code.
  conn.Execute("pragma max_page_count = 3");
  std::string message =
      MessageOf<Exception>([&] { conn.Execute("insert into t select zeroblob(5000) from (select 1 union select 2)"); });
  EXPECT_EQ(message, "\"" + dir.File("a.db") + "\": database or disk is full");
}

TEST(ADOConnection, TableNamesLeaveOutTheEnginesTablesAndExecuteRunsOneStatement) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Open();
  conn.Execute("create table Zeta(id integer primary key autoincrement)");  // makes sqlite_sequence
  conn.Execute("Create table alpha(\r\r [ID] int ,\r [NAME] Varchar(20) \r)");
  conn.Execute("create view Mid as select * from alpha;  ");
  std::vector<std::string> names;
  conn.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Mid", "Zeta", "alpha"}));
  conn.GetTableNames(names, true);
  EXPECT_EQ(names.size(), 4u);

  // Text after the first statement is refused before anything runs.
  EXPECT_EQ(MessageOf<Exception>([&] { conn.Execute("create table b(x); drop table alpha"); }),
            "only one SQL statement can be run at a time");
  conn.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Mid", "Zeta", "alpha"}));
  EXPECT_EQ(MessageOf<Exception>([&] { conn.Execute("drop table nothere"); }), "no such table: nothere");
}

TEST(ADOConnection, RollbackDropsAndCommitKeepsAndDisconnectingClosesDataSets) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Open();
  conn.Execute("create table t(x int)");
  conn.BeginTrans();
  EXPECT_TRUE(conn.InTransaction());
  conn.Execute("insert into t values (1)");
  conn.RollbackTrans();
  conn.BeginTrans();
  conn.Execute("insert into t values (2)");
  conn.CommitTrans();
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_EQ(SqlRows(dir.File("a.db"), "select x from t"), testing::TSqlRows{{"integer:2"}});

  TADODataSet ds;
  ds.SetConnection(&conn);
  ds.CommandText = "select * from t";
  ds.Open();
  conn.Close();
  EXPECT_FALSE(ds.Active());
}

// A table with a column of every kind the database export creates, filled
// through the dataset, read by the engine and by the dataset again.
TEST(ADODataSet, StoresValuesAsTheEngineExpectsAndReadsThemBack) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Execute(
      "create table t([i] int , [b] bit not null, [f] numeric , [d] Datetime , [s] Varchar(4) ,"
      " [m] text , [p] Image )");
  TADODataSet ds;
  ds.SetConnection(&conn);
  ds.CommandText = "select * from t";
  ds.Open();  // connects the connection too
  ASSERT_EQ(ds.FieldCount(), 7);
  const TFieldType types[] = {ftLargeint, ftBoolean, ftFloat, ftDateTime, ftString, ftMemo, ftBlob};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ds.Fields(i)->DataType(), types[i]) << i;
  EXPECT_EQ(ds.FieldByName("s")->Size(), 4);

  const TDateTime day = EncodeDate(2024, 2, 29);
  const struct {
    Variant Values[7];
    std::vector<std::string> Stored;
  } rows[] = {
      {{Variant(int64_t(9007199254740993)), Variant(true), Variant(1.25), Variant::DateTime(day),
        Variant("长文本超过四个字"), Variant("备注\r\n第二行"), Variant(std::string("\x00\xff", 2))},
       {"integer:9007199254740993", "integer:1", "real:1.25", "text:2024-02-29", "text:长文本超过四个字",
        "text:备注\r\n第二行", "blob:00ff"}},
      {{Variant(-3), Variant(false), Variant::CurrencyFromDouble(12.34),
        Variant::DateTime(day + EncodeTime(13, 5, 9, 0)), Variant(std::string("\xb0\xa1")), Variant::Null(),
        Variant::Null()},
       {"integer:-3", "integer:0", "real:12.34", "text:2024-02-29 13:05:09", "blob:b0a1", "null", "null"}},
      {{Variant::Null(), Variant(true), Variant::Null(), Variant::DateTime(day + EncodeTime(0, 0, 1, 250)),
        Variant::Null(), Variant(""), Variant::Null()},
       {"null", "integer:1", "null", "text:2024-02-29 00:00:01.250", "null", "text:", "null"}},
      {{Variant(0), Variant(false), Variant(-0.5), Variant::DateTime(EncodeTime(8, 30, 0, 0)), Variant("x"),
        Variant::Null(), Variant::Null()},
       {"integer:0", "integer:0", "real:-0.5", "text:08:30:00", "text:x", "null", "null"}},
  };
  for (const auto& row : rows) {
    ds.Append();
    for (int i = 0; i < 7; ++i) ds.Fields(i)->SetValue(row.Values[i]);
    ds.CheckBrowseMode();
  }
  EXPECT_EQ(ds.RecordCount(), 4);
  testing::TSqlRows stored = SqlRows(dir.File("a.db"), "select * from t order by rowid");
  ASSERT_EQ(stored.size(), 4u);
  for (size_t r = 0; r < 4; ++r) EXPECT_EQ(stored[r], rows[r].Stored) << r;

  // Read back by a new dataset: the same values as were posted.
  TADODataSet again;
  again.SetConnection(&conn);
  again.CommandText = "select * from t";
  again.Open();
  ASSERT_EQ(again.RecordCount(), 4);
  for (size_t r = 0; r < 4; ++r, again.Next())
    for (int i = 0; i < 7; ++i) {
      Variant expected = rows[r].Values[i];
      Variant actual = again.Fields(i)->Value();
      if (expected.IsNull()) {
        EXPECT_TRUE(actual.IsNull()) << r << "/" << i;
      } else if (i == 2 || i == 3) {
        EXPECT_NEAR(actual.AsDouble(), expected.AsDouble(), 1e-9) << r << "/" << i;
      } else {
        EXPECT_EQ(actual.AsString(), expected.AsString()) << r << "/" << i;
      }
    }
}

// The text of every kind of date-time value, against the texts the general
// formatter gives for the same patterns (the copy writes them without it).
TEST(ADODataSet, StoresDateTimesAsIsoTexts) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Execute("create table t([d] Datetime )");
  TADODataSet ds;
  ds.SetConnection(&conn);
  ds.CommandText = "select * from t";
  ds.Open();
  const TDateTime day = EncodeDate(2024, 2, 29);
  const struct {
    TDateTime Value;
    std::string Stored;
  } cases[] = {
      {day, "2024-02-29"},
      {day + EncodeTime(9, 5, 7, 0), "2024-02-29 09:05:07"},
      {day + EncodeTime(23, 59, 59, 999), "2024-02-29 23:59:59.999"},
      {day + EncodeTime(0, 0, 0, 1), "2024-02-29 00:00:00.001"},
      {EncodeDate(1, 1, 1), "0001-01-01"},
      {EncodeDate(9999, 12, 31) + EncodeTime(12, 0, 0, 40), "9999-12-31 12:00:00.040"},
      {-1.25, "1899-12-29 06:00:00"},         // before day 0 the time of day counts from the day's start too
      {EncodeTime(8, 30, 0, 0), "08:30:00"},  // a time of day alone
      {0.0, "1899-12-30"},
  };
  for (const auto& c : cases) {
    ds.Append();
    ds.Fields(0)->SetAsDateTime(c.Value);
    ds.Post();
  }
  testing::TSqlRows stored = SqlRows(dir.File("a.db"), "select d from t order by rowid");
  ASSERT_EQ(stored.size(), std::size(cases));
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i], std::vector<std::string>{"text:" + cases[i].Stored}) << i;
    // The general formatter with the pattern of that text's form agrees.
    int h, n, s, ms;
    DecodeTime(cases[i].Value, h, n, s, ms);
    std::string pattern = h || n || s || ms ? (ms ? "hh:nn:ss.zzz" : "hh:nn:ss") : "";
    if (pattern.empty() || cases[i].Value < 0 || cases[i].Value >= 1)
      pattern = pattern.empty() ? "yyyy-mm-dd" : "yyyy-mm-dd " + pattern;
    EXPECT_EQ(FormatDateTime(pattern, cases[i].Value), cases[i].Stored) << i;
  }
}

// Appended records are not kept in memory: the last one posted answers from
// its values, earlier ones are read back from their rows, whatever name the
// table's row id goes by; a table without row ids keeps them in memory.
TEST(ADODataSet, AppendedRecordsReadBackWithTheirValues) {
  const char* tables[] = {
      "create table t([n] int , [s] Varchar(10) , [d] Datetime )",
      "create table t([rowid] text, [n] int , [s] Varchar(10) , [d] Datetime )",  // rowid taken by a column
      "create table t([k] integer primary key, [n] int , [s] Varchar(10) , [d] Datetime )",
      "create table t([n] int primary key, [s] Varchar(10) , [d] Datetime ) without rowid",
      // without row ids, whatever a column is called
      "create table t([rowid] integer primary key default (abs(random())), [n] int , [s] Varchar(10) ,"
      " [d] Datetime ) without rowid",
  };
  for (const char* create : tables) {
    TScratchDir dir;
    dir.Write("a.db", "");
    TADOConnection conn;
    conn.ConnectionString = ConnectionTo(dir.File("a.db"));
    conn.Execute(create);
    conn.Execute("insert into t([n], [s], [d]) values (100, 'old', '2020-01-02')");
    TADODataSet ds;
    ds.SetConnection(&conn);
    ds.CommandText = "select [n], [s], [d] from t";
    ds.Open();
    const TDateTime day = EncodeDate(2024, 5, 6);
    for (int i = 1; i <= 4; ++i) {
      ds.Append();
      ds.FieldByName("n")->SetAsInteger(i);
      ds.FieldByName("s")->SetAsString("第" + std::to_string(i) + "行");
      if (i != 3) ds.FieldByName("d")->SetAsDateTime(day + i + EncodeTime(10, 0, i, 0));
      ds.Post();
      // The record just posted is the current one, with its values.
      EXPECT_EQ(ds.RecNo(), i + 1) << create;
      EXPECT_EQ(ds.FieldByName("n")->AsInteger(), i) << create;
    }
    ASSERT_EQ(ds.RecordCount(), 5) << create;
    std::vector<std::string> seen;
    for (ds.First(); !ds.Eof(); ds.Next())
      seen.push_back(ds.FieldByName("n")->AsString() + "|" + ds.FieldByName("s")->AsString() + "|" +
                     (ds.FieldByName("d")->IsNull()
                          ? "null"
                          : FormatDateTime("yyyy-mm-dd hh:nn:ss", ds.FieldByName("d")->AsDateTime())));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"100|old|2020-01-02 00:00:00", "1|第1行|2024-05-07 10:00:01",
                                        "2|第2行|2024-05-08 10:00:02", "3|第3行|null", "4|第4行|2024-05-10 10:00:04"}))
        << create;
    // Back to an earlier appended record by its bookmark.
    ds.SetRecNo(3);
    TBookmarkStr mark = ds.Bookmark();
    ds.Last();
    ds.SetBookmark(mark);
    EXPECT_EQ(ds.FieldByName("s")->AsString(), "第2行") << create;
  }
}

// A text column gets texts as text and bytes that are not UTF-8 as a blob.
TEST(ADODataSet, StoresOnlyWellFormedUtf8AsText) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Execute("create table t([s] Varchar(40) )");
  TADODataSet ds;
  ds.SetConnection(&conn);
  ds.CommandText = "select * from t";
  ds.Open();
  const struct {
    std::string Value;
    bool Text;
  } cases[] = {
      {"plain ascii longer than eight bytes", true},
      {"北京市朝阳区 road 12号", true},
      {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", true},  // two-byte and four-byte characters
      {"\xE0\xA4\x85\xED\x9F\xBF", true},            // the edges of E0 and ED
      {"abcdefgh\xC0\x80", false},                   // overlong two-byte form
      {"\xE0\x80\x80", false},                       // overlong three-byte form
      {"\xED\xA0\x80", false},                       // a surrogate
      {"\xF4\x90\x80\x80", false},                   // beyond U+10FFFF
      {"北京\xE5\x8C", false},                       // cut in the middle of a character
      {"\xE5\x8C\x97\x80", false},                   // a stray continuation byte
      {"\xB1\xB1\xBE\xA9", false},                   // GBK bytes
  };
  for (const auto& c : cases) {
    ds.Append();
    ds.Fields(0)->SetAsString(c.Value);
    ds.Post();
  }
  testing::TSqlRows stored = SqlRows(dir.File("a.db"), "select typeof(s), hex(s) from t order by rowid");
  ASSERT_EQ(stored.size(), std::size(cases));
  for (size_t i = 0; i < stored.size(); ++i) {
    std::string hex;
    for (unsigned char b : cases[i].Value) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
    EXPECT_EQ(stored[i], (std::vector<std::string>{cases[i].Text ? "text:text" : "text:blob", "text:" + hex})) << i;
  }
}

TEST(ADODataSet, RefusesWhatItCannotDoWithClearErrors) {
  TScratchDir dir;
  dir.Write("a.db", "");
  TADOConnection conn;
  conn.ConnectionString = ConnectionTo(dir.File("a.db"));
  conn.Execute("create table t(x bit not null, y int)");
  conn.Execute("insert into t values (1, 2)");
  TADODataSet ds;
  ds.SetConnection(&conn);
  ds.CommandText = "select * from t; select 1";
  EXPECT_EQ(MessageOf<Exception>([&] { ds.Open(); }), "only one SQL statement can be run at a time");
  ds.CommandText = "select x + 1 as z from t";
  ds.Open();
  ds.Append();
  EXPECT_EQ(MessageOf<Exception>([&] { ds.Post(); }),
            "records cannot be appended to \"select x + 1 as z from t\": its columns do not all come from one table");
  ds.Close();

  ds.CommandText = "select * from t";
  ds.Open();
  ds.Edit();
  EXPECT_EQ(MessageOf<Exception>([&] { ds.Post(); }),
            "records of \"select * from t\" cannot be changed: the dataset only appends");
  ds.Cancel();
  // A row the table refuses is not kept, and the dataset can go on.
  ds.Append();
  ds.FieldByName("y")->SetAsInteger(5);
  EXPECT_EQ(MessageOf<Exception>([&] { ds.CheckBrowseMode(); }), "NOT NULL constraint failed: t.x");
  ds.FieldByName("x")->SetAsBoolean(false);
  ds.CheckBrowseMode();
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(SqlRows(dir.File("a.db"), "select x, y from t"),
            (testing::TSqlRows{{"integer:1", "integer:2"}, {"integer:0", "integer:5"}}));
}

}  // namespace
}  // namespace kv
