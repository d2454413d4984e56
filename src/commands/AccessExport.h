// The database export dialog: copies every row of a dataset into a new table
// of an existing database file.
//
// `ShowAccessExport` shows `TFrmConverttoAccess` modally.  The user names the
// database file (typed, or chosen with the "##" button's open dialog) and the
// table; "确定" connects, drops a table of that name if there is one, creates
// it from the dataset's field definitions with an index on the first field,
// and appends every row.  A missing file, an empty table name and a table
// name that is not an identifier are reported and the dialog stays open.
// The drop, the CREATE and index statements and the copy run in one
// transaction, committed only when every row is copied: a failed CREATE or
// index statement is shown with its text, any other error leaves the
// button's handler (the UI service shows it), and either way the database
// is left as it was and the dialog stays open.
//
// Names go into the statements as typed when they are identifiers and no
// keyword; other names are quoted ([name], or "na]me" with doubled double
// quotes when the name holds a closing bracket), so that no name can change
// a statement.  Each table's index is named after the table.
#pragma once

#include <string>

#include "platform/data/ADODB.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace kv {

// The dialog's messages.
inline constexpr const char* AccessNoDatabaseMessage = "该Access库不存在，请先建该数据库";
inline constexpr const char* AccessNoTableNameMessage = "表名不能为空！";
inline constexpr const char* AccessBadTableNameMessage = "表名只能由字母、数字和下划线组成，且不能以数字开头！";

class TFrmConverttoAccess : public TForm {
 public:
  // Creates the form and its components as its stored layout gives them.
  explicit TFrmConverttoAccess(TComponent* AOwner = nullptr);

  TLabel* Label1;
  TEdit* Edtpath;
  TSpeedButton* SpeedButton1;
  TLabel* Label2;
  TEdit* Edttable;
  TButton* BtnOK;
  TButton* Button1;
  TOpenDialog* OpenDialog1;
  TADOConnection* conn;
  TADODataSet* asdd;

  // The dataset whose rows are copied; set before the form is shown.
  TDataSet* FDataSet = nullptr;

  // Runs the open dialog; a confirmed file name goes into Edtpath.
  void SpeedButton1Click();
  // Checks the inputs, connects, makes the table and copies the rows; closes
  // the form when every row is copied.
  void BtnOKClick();
  // Closes the form.
  void Button1Click();

  // Drops the table ATableName when it exists (an error of the drop passes
  // on), then creates it from ADataSet's field definitions and adds the index
  // on its first field; an error of those two statements is shown with the
  // statement and the function answers false (true when both ran).
  bool CreateAccessTable(TDataSet* ADataSet, const std::string& ATableName);
  // The name of ATableName's index: "ix_" + the table name, numbered from 2
  // when another object of the database has that name.
  std::string IndexName(const std::string& ATableName);
  // Whether AConnection has a table (or view) of that name, whatever the
  // case of its letters.
  static bool TableExists(TADOConnection* AConnection, const std::string& ATableName);
};

// The text that follows a column's name in the CREATE statement for a field
// definition ("] int ", "] Varchar(20) ", ...).
std::string AccessColumnText(const TFieldDef& ADef);
// A column name as the CREATE statement writes it: "[name]", or in double
// quotes (doubled inside) when it holds "]".
std::string AccessColumnName(const std::string& AName);
// A table, index or field name as the other statements write it: as it is
// for an identifier that is no SQL keyword, else as AccessColumnName.
std::string AccessSqlName(const std::string& AName);
// The CREATE statement for ADataSet's field definitions.
std::string AccessCreateStatement(const TDataSet& ADataSet, const std::string& ATableName);
// Whether ATableName is an identifier: letters of any script, digits and
// underscores, not starting with a digit.
bool IsAccessTableName(const std::string& ATableName);

// Shows the dialog modally for ADataSet and frees it when it closes, also
// after an error.
void ShowAccessExport(TDataSet* ADataSet);

}  // namespace kv
