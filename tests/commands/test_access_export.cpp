// The database export dialog and the grid's database command: the CREATE
// text, the inputs it refuses, the copy, and its failures.
#include <gtest/gtest.h>

#include "commands/AccessExport.h"
#include "commands/GridExportAccess.h"
#include "platform/system/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUI.h"
#include "support/SqliteQuery.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using testing::SqlRows;
using testing::SqlValue;
using testing::TScratchDir;
using testing::TSqlRows;
using testing::TViewForm;

TEST(AccessCreateStatement, TheExampleAndTheColumnTextOfEveryType) {
  TMemDataSet ds;
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add(" NAME ", ftString, 20);
  EXPECT_EQ(AccessCreateStatement(ds, "T"), "Create table T(\r\r [ID] int ,\r [NAME] Varchar(20) \r)");

  const struct {
    TFieldType Type;
    int Size;
    const char* Text;
  } cases[] = {
      {ftSmallint, 0, "] int "},          {ftInteger, 0, "] int "},
      {ftLargeint, 0, "] int "},          {ftBoolean, 0, "] bit "},
      {ftFloat, 0, "] numeric "},         {ftCurrency, 0, "] numeric "},
      {ftBCD, 4, "] numeric "},           {ftDate, 0, "] Datetime "},
      {ftTime, 0, "] Datetime "},         {ftDateTime, 0, "] Datetime "},
      {ftBytes, 16, "] Image "},          {ftVarBytes, 16, "] Image "},
      {ftParadoxOle, 0, "] Image "},      {ftDBaseOle, 0, "] Image "},
      {ftTypedBinary, 0, "] Image "},     {ftReference, 0, "] Image "},
      {ftDataSet, 0, "] Image "},         {ftOraBlob, 0, "] Image "},
      {ftOraClob, 0, "] Image "},         {ftMemo, 0, "] text "},
      {ftFmtMemo, 0, "] text "},          {ftString, 30, "] Varchar(30) "},
      {ftWideString, 6, "] Varchar(6) "}, {ftFixedChar, 2, "] Varchar(2) "},
      {ftWord, 0, "] Varchar(0) "},       {ftAutoInc, 0, "] Varchar(0) "},
      {ftBlob, 0, "] Varchar(0) "},       {ftGraphic, 0, "] Varchar(0) "},
      {ftGuid, 38, "] Varchar(38) "},     {ftTimeStamp, 0, "] Varchar(0) "},
      {ftFMTBcd, 8, "] Varchar(8) "},     {ftUnknown, 0, "] Varchar(0) "},
  };
  for (const auto& c : cases) {
    TFieldDef def{"X", c.Type, c.Size};
    EXPECT_EQ(AccessColumnText(def), c.Text) << FieldTypeName(c.Type);
  }
}

TEST(AccessTableName, IdentifiersOnly) {
  const struct {
    const char* Name;
    bool Valid;
  } cases[] = {
      {"orders", true},        {"_tmp2", true},  {"订单表", true},
      {"Ölpreise_2024", true}, {"表1", true},    {"2024orders", false},
      {"my table", false},     {"a-b", false},   {"t;drop table x", false},
      {"[t]", false},          {"\"t\"", false}, {"t\r", false},
      {"表，", false},         {"", false},      {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAccessTableName(c.Name), c.Valid) << c.Name;
}

// A source with a field of each kind the copy meets, and an export target.
class AccessExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    View.Define({{"ID", ftAutoInc},
                 {"NAME", ftWideString, 6},
                 {"QTY", ftInteger},
                 {"PRICE", ftBCD, 2},
                 {"RATE", ftFloat},
                 {"DAY", ftDate},
                 {"AT", ftDateTime},
                 {"PAID", ftBoolean},
                 {"NOTE", ftMemo},
                 {"PIC", ftBlob}});
    View.AddRow(
        {"1", "王芳", "3", "12.5", "0.125", "2024-02-29", "2024-03-01 08:30:15", "True", "备注\r\n两行", "\x01"});
    View.AddRow({"2", "", "", "", "", "", "", "False", "", ""});
    View.AddRow({"3", "欧阳子涵", "-7", "0", "1e-3", "1999-12-31", "2000-01-01 00:00:00", "True", "", ""});
    Database = Dir.File("shop.db");
    Dir.Write("shop.db", "");
  }

  // Shows the dialog for the source; AScript works it.
  void Show(TScriptedUIService::TFormScript AScript) {
    Ui.QueueForm(std::move(AScript));
    ShowAccessExport(View.DataSet);
  }
  // A script that fills in the dialog and presses 确定 APresses times
  // (errors shown as the message loop shows them).
  TScriptedUIService::TFormScript Fill(const std::string& APath, const std::string& ATable, int APresses = 1) {
    return [=, this](TForm& AForm) {
      auto& dialog = dynamic_cast<TFrmConverttoAccess&>(AForm);
      dialog.Edtpath->Text = APath;
      dialog.Edttable->Text = ATable;
      for (int i = 0; i < APresses && dialog.ModalResult == mrNone; ++i) {
        try {
          dialog.BtnOK->Click();
        } catch (const std::exception& e) {
          TForm::HandleException(e);
        }
      }
      Closed = dialog.ModalResult != mrNone;
    };
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TUIQuestion& q : Ui.Questions())
      if (q.Kind == TUIQuestionKind::MessageBox || q.Kind == TUIQuestionKind::ShowMessage) texts.push_back(q.Text);
    return texts;
  }

  TScratchDir Dir;
  TViewForm View;
  std::string Database;
  TScriptedUIService Ui;
  TUIServiceScope Scope{Ui};
  bool Closed = false;
};

TEST_F(AccessExportTest, CopiesEveryRowIntoANewTableWithItsIndex) {
  Show(Fill(Database, "Orders"));
  EXPECT_TRUE(Closed);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Ui.Questions().back().Answer, mrCancel);  // closed by Close, as the dialog does
  EXPECT_TRUE(View.DataSet->Eof());
  EXPECT_EQ(View.DataSet->RecNo(), 3);

  EXPECT_EQ(SqlValue(Database, "select sql from sqlite_master where name = 'Orders'"),
            // (the engine stores the statement with its first two words in capitals)
            "text:CREATE TABLE Orders(\r\r [ID] Varchar(0) ,\r [NAME] Varchar(6) ,\r [QTY] int ,\r [PRICE] numeric ,"
            "\r [RATE] numeric ,\r [DAY] Datetime ,\r [AT] Datetime ,\r [PAID] bit ,\r [NOTE] text ,"
            "\r [PIC] Varchar(0) \r)");
  EXPECT_EQ(SqlRows(Database, "select name, tbl_name, sql from sqlite_master where type = 'index'"),
            (TSqlRows{{"text:ix_Orders", "text:Orders", "text:CREATE INDEX ix_Orders on Orders(ID)"}}));
  EXPECT_EQ(SqlRows(Database, "select * from Orders order by rowid"),
            (TSqlRows{{"text:1", "text:王芳", "integer:3", "real:12.5", "real:0.125", "text:2024-02-29",
                       "text:2024-03-01 08:30:15", "integer:1", "text:备注\r\n两行", "text:\x01"},
                      {"text:2", "null", "null", "null", "null", "null", "null", "integer:0", "null", "null"},
                      {"text:3", "text:欧阳子涵", "integer:-7", "integer:0", "real:0.001", "text:1999-12-31",
                       "text:2000-01-01", "integer:1", "null", "null"}}));
}

// Texts, integers and floats go into columns of their own kind as stored
// (the copy passes them without a variant): the values stay exact.
TEST_F(AccessExportTest, TextsIntegersAndFloatsKeepTheirExactValues) {
  TViewForm source;
  source.Define({{"S", ftString, 10}, {"BIG", ftLargeint}, {"SMALL", ftSmallint}, {"F", ftFloat}});
  source.AddRow({"长文本 ok", "9007199254740993", "-32768", "0.1"});
  source.AddRow({"", "", "", ""});
  Ui.QueueForm(Fill(Database, "t"));
  ShowAccessExport(source.DataSet);
  EXPECT_TRUE(Closed);
  EXPECT_EQ(SqlRows(Database, "select * from t order by rowid"),
            (TSqlRows{{"text:长文本 ok", "integer:9007199254740993", "integer:-32768", "real:0.10000000000000001"},
                      {"null", "null", "null", "null"}}));
}

TEST_F(AccessExportTest, MissingFileEmptyOrUnsafeNameAreReportedAndTheDialogStays) {
  const struct {
    std::string Path;
    std::string Table;
    const char* Message;
  } cases[] = {
      {Dir.File("none.db"), "t", AccessNoDatabaseMessage},
      {Database, "", AccessNoTableNameMessage},
      {Database, "t; drop table x", AccessBadTableNameMessage},
      {Database, "my table", AccessBadTableNameMessage},
      {Database, "1t", AccessBadTableNameMessage},
  };
  for (const auto& c : cases) {
    size_t before = Ui.Questions().size();
    Ui.QueueAnswer(IDOK);
    Show(Fill(c.Path, c.Table));
    EXPECT_FALSE(Closed) << c.Table;
    ASSERT_EQ(Ui.Questions().size(), before + 2) << c.Table;
    const TUIQuestion& q = Ui.Questions().back();
    EXPECT_EQ(q.Kind, TUIQuestionKind::MessageBox);
    EXPECT_EQ(q.Text, c.Message);
    EXPECT_EQ(q.Caption, "提示信息");
    EXPECT_EQ(q.Flags, MB_OK);
  }
  // Nothing ran: the database is still the empty file.
  EXPECT_EQ(std::filesystem::file_size(Database), 0u);
  EXPECT_FALSE(FileExists(Dir.File("none.db")));
}

// The path is a file name, never connection options: a semicolon, quotes
// and blanks at its ends belong to the name.  Each case has a file "a.db"
// beside it that must stay untouched.
TEST_F(AccessExportTest, ThePathIsAFileNameWhateverItHolds) {
  for (const char* name : {"a.db;x.db", "a.db ", " a.db", "a.db;Data Source=a.db", "q\"a.db", "'a.db'"}) {
    TScratchDir dir;
    dir.Write("a.db", "");
    dir.Write(name, "");
    Show(Fill(dir.File(name), "t"));
    EXPECT_TRUE(Closed) << name;
    EXPECT_EQ(SqlValue(dir.File(name), "select count(*) from t"), "integer:3") << name;
    EXPECT_EQ(std::filesystem::file_size(dir.File("a.db")), 0u) << name;
  }
}

TEST_F(AccessExportTest, ATableInAnotherCaseIsDroppedFirst) {
  {
    TADOConnection conn;
    conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Database;
    conn.Execute("create table ORDERS(old int)");
    conn.Execute("insert into ORDERS values (1)");
  }
  TADOConnection conn;
  conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Database;
  EXPECT_TRUE(TFrmConverttoAccess::TableExists(&conn, "orders"));
  EXPECT_FALSE(TFrmConverttoAccess::TableExists(&conn, "order"));
  conn.Close();
  Show(Fill(Database, "orders"));
  EXPECT_TRUE(Closed);
  EXPECT_EQ(SqlValue(Database, "select count(*) from sqlite_master where type = 'table'"), "integer:1");
  EXPECT_EQ(SqlValue(Database, "select count(*) from orders"), "integer:3");
  EXPECT_EQ(SqlRows(Database, "select name from pragma_table_info('orders') where name = 'old'"), TSqlRows{});
}

// Index names are shared by the whole database: each table's index is named
// after its table, and a name another object holds gets a number.
TEST_F(AccessExportTest, EachTableGetsAnIndexOfItsOwn) {
  {
    TADOConnection conn;
    conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Database;
    conn.Execute("create table IX_second(x int)");
  }
  Show(Fill(Database, "first"));
  Show(Fill(Database, "second"));
  Show(Fill(Database, "first"));  // a second copy replaces the table and its index
  EXPECT_TRUE(Closed);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(SqlRows(Database, "select name, tbl_name from sqlite_master where type = 'index' order by name"),
            (TSqlRows{{"text:ix_first", "text:first"}, {"text:ix_second_2", "text:second"}}));
  EXPECT_EQ(SqlValue(Database, "select count(*) from second"), "integer:3");
  EXPECT_EQ(SqlValue(Database, "select count(*) from first"), "integer:3");
}

// Field names are names, whatever they hold: a closing bracket, quotes, a
// keyword or a blank cannot add constraints or columns, and the index
// statement quotes the first field too.  Ordinary names keep the plain texts.
TEST_F(AccessExportTest, FieldNamesCannotChangeTheStatements) {
  const struct {
    const char* Name;
    const char* Written;  // in the CREATE statement
  } cases[] = {
      {"a] int check(0), [b", "\"a] int check(0), [b\""},
      {"x] int, [y", "\"x] int, [y\""},
      {"q\"uote]", "\"q\"\"uote]\""},
      {"select", "[select]"},
      {"unit price", "[unit price]"},
      {"[br", "[[br]"},
      {"plain", "[plain]"},
  };
  for (const auto& c : cases) {
    TViewForm source;
    source.Define({{c.Name, ftInteger}, {"n", ftString, 5}});
    source.AddRow({"7", "a"});
    source.AddRow({"-1", "b"});
    Ui.QueueForm(Fill(Database, "t"));
    ShowAccessExport(source.DataSet);
    EXPECT_TRUE(Closed) << c.Name;
    EXPECT_TRUE(Messages().empty()) << c.Name << ": " << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_EQ(SqlValue(Database, "select sql from sqlite_master where name = 't'"),
              std::string("text:CREATE TABLE t(\r\r ") + c.Written + " int ,\r [n] Varchar(5) \r)")
        << c.Name;
    EXPECT_EQ(SqlRows(Database, "select name from pragma_table_info('t')"),
              (TSqlRows{{std::string("text:") + c.Name}, {"text:n"}}));
    EXPECT_EQ(SqlRows(Database, "select name from pragma_index_info('ix_t')"), (TSqlRows{{std::string("text:") + c.Name}}));
    EXPECT_EQ(SqlValue(Database, "select count(*) from t"), "integer:2") << c.Name;
  }
  EXPECT_EQ(SqlValue(Database, "select sql from sqlite_master where name = 'ix_t'"),
            "text:CREATE INDEX ix_t on t(plain)");
}

// A table name that is a keyword is an identifier as well: it is quoted.
TEST_F(AccessExportTest, AKeywordAsTableNameIsQuoted) {
  Show(Fill(Database, "select"));
  EXPECT_TRUE(Closed);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(SqlValue(Database, "select count(*) from [select]"), "integer:3");
  EXPECT_EQ(SqlValue(Database, "select sql from sqlite_master where name = 'ix_select'"),
            "text:CREATE INDEX ix_select on [select](ID)");
}

TEST_F(AccessExportTest, AFailedCreateIsShownAndTheDatabaseStaysAsItWas) {
  {
    TADOConnection conn;
    conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Database;
    conn.Execute("create table dup(old int)");
    conn.Execute("insert into dup values (42)");
  }
  // Two fields of one name once trimmed: the engine refuses the CREATE.
  TViewForm source;
  source.Define({{"a", ftInteger}, {" a ", ftInteger}});
  source.AddRow({"1", "2"});
  Ui.QueueForm(Fill(Database, "dup"));
  ShowAccessExport(source.DataSet);
  EXPECT_FALSE(Closed);
  std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "\rduplicate column name: a\r" + AccessCreateStatement(*source.DataSet, "dup"));
  // The drop before it was rolled back with it.
  EXPECT_EQ(SqlRows(Database, "select * from dup"), (TSqlRows{{"integer:42"}}));
}

// A dataset whose record AFailAt cannot be read (a source failing in the
// middle of the copy).
class TFailingDataSet : public TMemDataSet {
 public:
  int FailAt = -1;

 protected:
  const TFieldData& InternalGetData(int ARecIndex, int AFieldIndex) const override {
    if (ARecIndex == FailAt) throw EDatabaseError("record " + std::to_string(ARecIndex + 1) + " cannot be read");
    return TMemDataSet::InternalGetData(ARecIndex, AFieldIndex);
  }
};

TEST_F(AccessExportTest, AFailedCopyLeavesTheOldTableAndASecondPressStartsAgain) {
  {
    TADOConnection conn;
    conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Database;
    conn.Execute("create table orders(old int)");
    conn.Execute("insert into orders values (1), (2)");
    conn.Execute("create index ix_orders on orders(old)");
  }
  TFailingDataSet source;
  source.FieldDefs().Add("ID", ftInteger);
  source.FieldDefs().Add("NAME", ftString, 10);
  source.CreateDataSet();
  for (int i = 1; i <= 5; ++i) {
    source.Append();
    source.Fields(0)->SetAsInteger(i);
    source.Fields(1)->SetAsString("n" + std::to_string(i));
    source.Post();
  }
  source.FailAt = 3;
  Ui.QueueAnswer(IDOK);
  Ui.QueueForm([&](TForm& AForm) {
    Fill(Database, "orders", 1)(AForm);
    EXPECT_FALSE(Closed);
    // Nothing of the failed copy is there: the old table and its index are.
    EXPECT_EQ(SqlRows(Database, "select * from orders"), (TSqlRows{{"integer:1"}, {"integer:2"}}));
    EXPECT_EQ(SqlValue(Database, "select sql from sqlite_master where name = 'ix_orders'"),
              "text:CREATE INDEX ix_orders on orders(old)");
    EXPECT_FALSE(std::filesystem::exists(Database + "-journal"));
    source.FailAt = -1;
    Fill(Database, "orders", 1)(AForm);
  });
  ShowAccessExport(&source);
  EXPECT_TRUE(Closed);
  EXPECT_EQ(SqlValue(Database, "select count(*) from orders"), "integer:5");
  std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "record 4 cannot be read.");
}

// A NULL of any type, in the first, a middle or the last record, is copied
// as NULL and changes nothing else of its row.
TEST_F(AccessExportTest, ANullOfEveryTypeInAnyRecordIsCopied) {
  const TFieldType types[] = {ftSmallint, ftInteger, ftLargeint, ftBoolean, ftFloat, ftCurrency, ftBCD,
                              ftDate,     ftTime,    ftDateTime, ftString,  ftWideString, ftMemo, ftBlob};
  const char* values[] = {"12", "-5", "9000000000", "True", "0.5", "3.25", "7.5",
                          "2024-02-29", "08:30:00", "2024-03-01 08:30:15", "文本", "宽", "memo", "bytes"};
  const char* stored[] = {"integer:12", "integer:-5", "integer:9000000000", "integer:1", "real:0.5", "real:3.25",
                          "real:7.5", "text:2024-02-29", "text:08:30:00", "text:2024-03-01 08:30:15", "text:文本",
                          "text:宽", "text:memo", "text:bytes"};
  const size_t count = std::size(types);
  TViewForm source;
  source.DataSet->FieldDefs().Add("ID", ftInteger);
  for (size_t f = 0; f < count; ++f) source.DataSet->FieldDefs().Add("f" + std::to_string(f), types[f], 10);
  source.DataSet->CreateDataSet();
  // Record r leaves field r % count empty; the NULLs fall on the first, a
  // middle and the last record of each field's column.
  const int records = static_cast<int>(count) * 3;
  auto nullField = [&](int ARecord) { return static_cast<size_t>(ARecord) % count; };
  for (int r = 0; r < records; ++r) {
    std::vector<std::string> row = {std::to_string(r)};
    for (size_t f = 0; f < count; ++f) row.push_back(f == nullField(r) ? "" : values[f]);
    source.AddRow(row);
  }
  Ui.QueueForm(Fill(Database, "t"));
  ShowAccessExport(source.DataSet);
  ASSERT_TRUE(Closed);
  TSqlRows rows = SqlRows(Database, "select * from t order by ID");
  ASSERT_EQ(rows.size(), static_cast<size_t>(records));
  for (int r = 0; r < records; ++r) {
    std::vector<std::string> want = {"integer:" + std::to_string(r)};
    for (size_t f = 0; f < count; ++f) want.push_back(f == nullField(r) ? "null" : stored[f]);
    EXPECT_EQ(rows[static_cast<size_t>(r)], want) << "record " << r;
  }
}

TEST_F(AccessExportTest, TheGridCommandNeedsABoundViewAndShowsTheDialogForItsDataSet) {
  // Without a data source the command asks nothing (a question would fail
  // the scripted service).
  View.View->DataController()->SetDataSource(nullptr);
  GridExportAccess(View.Grid);
  EXPECT_TRUE(Ui.Questions().empty());
  GridExportAccess(nullptr);

  View.View->DataController()->SetDataSource(View.Source);
  Ui.QueueForm(Fill(Database, "orders"));
  GridExportAccess(View.Grid);
  ASSERT_EQ(Ui.Questions().size(), 1u);
  EXPECT_EQ(Ui.Questions()[0].Caption, "导出数据为Access文件");
  EXPECT_EQ(SqlValue(Database, "select count(*) from orders"), "integer:3");
}

TEST(AccessExportDialog, LayoutAndTheFileButton) {
  TFrmConverttoAccess form;
  EXPECT_EQ(form.Caption, "导出数据为Access文件");
  EXPECT_EQ(std::vector<int>({form.Left, form.Top, form.Width, form.Height}), std::vector<int>({192, 204, 451, 171}));
  EXPECT_EQ(form.Font.Height(), -12);
  EXPECT_EQ(form.Font.Name, "宋体");
  EXPECT_EQ(form.TabOrderList(),
            (std::vector<TControl*>{form.BtnOK, form.Edtpath, form.Edttable, form.Button1, form.SpeedButton1}));
  EXPECT_EQ(form.FindComponent("edtpath"), form.Edtpath);
  EXPECT_FALSE(form.conn->LoginPrompt);
  EXPECT_EQ(form.asdd->Connection(), form.conn);

  testing::TCurrentDirGuard cwd;
  TScriptedUIService ui;
  TUIServiceScope scope(ui);
  ui.QueueOpenCancel();
  ui.QueueOpen("/data/shop");
  form.Edtpath->Text = "kept";
  form.SpeedButton1->Click();
  EXPECT_EQ(form.Edtpath->Text, "kept");
  form.SpeedButton1->Click();
  EXPECT_EQ(form.Edtpath->Text, "/data/shop.mdb");
  EXPECT_EQ(ui.Questions()[0].Filter, "*.mdb|*.mdb|SQLite文件(*.db;*.sqlite;*.sqlite3)|*.db;*.sqlite;*.sqlite3");
  form.Button1->Click();
  EXPECT_EQ(form.ModalResult, mrCancel);
}

}  // namespace
}  // namespace kv
