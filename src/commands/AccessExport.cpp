// The database export dialog: its layout, its handlers and the table it
// creates.
#include "commands/AccessExport.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <memory>

#include "commands/ExportOutcome.h"
#include "commands/ExportPrompt.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Utf8.h"
#include "platform/ui/Forms.h"

namespace kv {

namespace {

template <class T>
T* Make(TComponent* AOwner, const char* AName) {
  T* component = new T(AOwner);
  component->Name = AName;
  return component;
}

template <class T>
T* MakeControl(TComponent* AOwner, const char* AName, int ALeft, int ATop, int AWidth, int AHeight) {
  T* control = Make<T>(AOwner, AName);
  control->Left = ALeft;
  control->Top = ATop;
  control->Width = AWidth;
  control->Height = AHeight;
  return control;
}

// Decodes one UTF-8 character at AText[AAt]; false for a malformed one.
bool NextCodePoint(const std::string& AText, size_t& AAt, uint32_t& ACode) {
  char32_t code;
  if (!Utf8Next(AText, AAt, code)) return false;
  ACode = code;
  return true;
}

// Whether a character beyond ASCII is a letter: Unicode's letter classes as
// the C library's UTF-8 locale knows them.
bool IsUnicodeLetter(uint32_t ACode) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8) return iswalpha_l(static_cast<wint_t>(ACode), utf8) != 0;
  // Without that locale: the CJK ideographs, kana, hangul and the letters of
  // the alphabets between Latin-1 and the general punctuation block.
  return (ACode >= 0xC0 && ACode < 0x2000 && ACode != 0xD7 && ACode != 0xF7) || (ACode >= 0x3040 && ACode <= 0x30FF) ||
         (ACode >= 0x3400 && ACode <= 0x9FFF) || (ACode >= 0xAC00 && ACode <= 0xD7A3) ||
         (ACode >= 0xF900 && ACode <= 0xFAFF) || ACode >= 0x20000;
}

// Whether a target field of type ATarget stores the value of a source field
// of type ASource unchanged, so that copying the stored value gives what
// SetValue(Value()) gives, without a variant per value: a text into a text,
// an integer into a 64-bit integer, a float into a float (the types a big
// copy mostly has).
bool KeepsStoredValue(TFieldType ASource, TFieldType ATarget) {
  switch (ATarget) {
    case ftString:
      return ASource == ftString;
    case ftLargeint:
      return ASource == ftSmallint || ASource == ftInteger || ASource == ftLargeint;
    case ftFloat:
      return ASource == ftFloat;
    default:
      return false;
  }
}

}  // namespace

TFrmConverttoAccess::TFrmConverttoAccess(TComponent* AOwner) : TForm(AOwner) {
  Name = "FrmConverttoAccess";
  Caption = "导出数据为Access文件";
  Left = 192;
  Top = 204;
  Width = 451;
  Height = 171;
  Font.Name = "宋体";
  Font.Size = 9;  // 12 pixels high
  Color = clBtnFace;

  Label1 = MakeControl<TLabel>(this, "Label1", 8, 27, 96, 12);
  Label1->Caption = "选择Access文件：";
  Edtpath = MakeControl<TEdit>(this, "Edtpath", 107, 23, 286, 20);
  Edtpath->TabOrder = 1;
  SpeedButton1 = MakeControl<TSpeedButton>(this, "SpeedButton1", 392, 22, 23, 22);
  SpeedButton1->Caption = "##";
  SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
  Label2 = MakeControl<TLabel>(this, "Label2", 67, 56, 36, 12);
  Label2->Caption = "表名：";
  Edttable = MakeControl<TEdit>(this, "Edttable", 106, 56, 147, 20);
  Edttable->TabOrder = 2;
  BtnOK = MakeControl<TButton>(this, "BtnOK", 267, 97, 75, 25);
  BtnOK->Caption = "确定";
  BtnOK->TabOrder = 0;
  BtnOK->OnClick = [this] { BtnOKClick(); };
  Button1 = MakeControl<TButton>(this, "Button1", 344, 97, 75, 25);
  Button1->Caption = "取消";
  Button1->TabOrder = 3;
  Button1->OnClick = [this] { Button1Click(); };

  OpenDialog1 = Make<TOpenDialog>(this, "OpenDialog1");
  OpenDialog1->Filter = "*.mdb|*.mdb|SQLite文件(*.db;*.sqlite;*.sqlite3)|*.db;*.sqlite;*.sqlite3";
  OpenDialog1->DefaultExt = "*.mdb";
  conn = Make<TADOConnection>(this, "conn");
  conn->ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0";
  conn->LoginPrompt = false;
  asdd = Make<TADODataSet>(this, "asdd");
  asdd->SetConnection(conn);
}

void TFrmConverttoAccess::SpeedButton1Click() {
  if (OpenDialog1->Execute()) Edtpath->Text = OpenDialog1->FileName;
}

void TFrmConverttoAccess::Button1Click() { Close(); }

void TFrmConverttoAccess::BtnOKClick() {
  if (!FileExists(Edtpath->Text)) {
    Application->MessageBox(AccessNoDatabaseMessage, LibraryMessageCaption, MB_OK);
    return;
  }
  if (Edttable->Text.empty()) {
    Application->MessageBox(AccessNoTableNameMessage, LibraryMessageCaption, MB_OK);
    return;
  }
  // Anything but an identifier is refused before a statement runs.
  if (!IsAccessTableName(Edttable->Text)) {
    Application->MessageBox(AccessBadTableNameMessage, LibraryMessageCaption, MB_OK);
    return;
  }
  const std::string table = Edttable->Text;
  conn->Close();
  // The path is one value of the connection string whatever it holds
  // (quoted when it has a semicolon, a quote or blanks at its ends).
  conn->ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ConnectionStringValue(Edtpath->Text) +
                           ";Persist Security Info=False ";
  conn->Open();

  // Drop, create, index and copy are one transaction: a failure anywhere
  // (or the end of the process) leaves the database as it was, and the
  // copy is complete when it is committed.
  conn->BeginTrans();
  auto rollBack = [this] {
    try {
      asdd->Cancel();
      asdd->Close();
      if (conn->InTransaction()) conn->RollbackTrans();
    } catch (const std::exception&) {
      // The first error is the one to report; closing the connection
      // rolls back in any case.
      conn->Close();
    }
  };
  try {
    if (!CreateAccessTable(FDataSet, table)) {
      rollBack();
      return;
    }

    asdd->Close();
    asdd->CommandText = "select * from " + AccessSqlName(table);
    asdd->Open();

    // Every source field goes to the target field of its trimmed name, the
    // same for every row: found once.
    struct TCopy {
      TField* Source;
      TField* Target;
      bool Stored;  // the stored value is copied as it is
    };
    std::vector<TCopy> copies;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
      TField* source = FDataSet->Fields(i);
      if (TField* target = asdd->FindField(Trim(source->FieldName)))
        copies.push_back(TCopy{source, target, KeepsStoredValue(source->DataType(), target->DataType())});
    }

    FDataSet->First();
    while (!FDataSet->Eof()) {
      asdd->Append();
      for (const TCopy& copy : copies) {
        if (copy.Stored)
          copy.Target->SetData(copy.Source->Data());
        else
          copy.Target->SetValue(copy.Source->Value());
      }
      asdd->CheckBrowseMode();
      FDataSet->Next();
    }
    conn->CommitTrans();
  } catch (...) {
    rollBack();
    throw;
  }
  ReportExportOutcome({Edtpath->Text, table, FDataSet->RecordCount()});
  Close();
}

bool TFrmConverttoAccess::TableExists(TADOConnection* AConnection, const std::string& ATableName) {
  std::vector<std::string> names;
  AConnection->GetTableNames(names, false);
  for (const std::string& name : names)
    if (SameTextAscii(name, ATableName)) return true;
  return false;
}

std::string TFrmConverttoAccess::IndexName(const std::string& ATableName) {
  // Index names share one name space with tables: a name taken by another
  // object gets a number.
  std::vector<std::string> taken;
  {
    TADODataSet names;
    names.SetConnection(conn);
    names.CommandText = "select name from sqlite_master";
    names.Open();
    for (names.First(); !names.Eof(); names.Next()) taken.push_back(names.Fields(0)->AsString());
  }
  const std::string base = "ix_" + ATableName;
  std::string name = base;
  for (int n = 2; std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return SameTextAscii(t, name); });
       ++n)
    name = base + "_" + std::to_string(n);
  return name;
}

bool TFrmConverttoAccess::CreateAccessTable(TDataSet* ADataSet, const std::string& ATableName) {
  if (TableExists(conn, ATableName)) conn->Execute("drop table " + AccessSqlName(ATableName));
  std::string statement = AccessCreateStatement(*ADataSet, ATableName);
  try {
    conn->Execute(statement);
    statement = " create index " + AccessSqlName(IndexName(ATableName)) + " on " + AccessSqlName(ATableName) + "(" +
                AccessSqlName(Trim(ADataSet->Fields(0)->FieldName)) + ")";
    conn->Execute(statement);
  } catch (const std::exception& e) {
    const auto* error = dynamic_cast<const Exception*>(&e);
    ShowMessage("\r" + (error ? error->Message() : std::string(e.what())) + "\r" + statement);
    return false;
  }
  return true;
}

std::string AccessColumnText(const TFieldDef& ADef) {
  switch (ADef.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
      return "] int ";
    case ftBoolean:
      // Without "not null": a missing yes/no value is copied as NULL.
      return "] bit ";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return "] numeric ";
    case ftDate:
    case ftTime:
    case ftDateTime:
      return "] Datetime ";
    case ftBytes:
    case ftVarBytes:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftOraClob:
      return "] Image ";
    case ftMemo:
    case ftFmtMemo:
      return "] text ";
    default:
      return "] Varchar(" + std::to_string(ADef.Size) + ") ";
  }
}

std::string AccessCreateStatement(const TDataSet& ADataSet, const std::string& ATableName) {
  const TFieldDefs& defs = ADataSet.FieldDefList();
  std::string columns;
  for (int i = 0; i < defs.Count(); ++i) {
    // The column text starts with the closing bracket of the name.
    columns += "\r " + AccessColumnName(Trim(defs.Items(i).Name)) + AccessColumnText(defs.Items(i)).substr(1);
    if (i + 1 < defs.Count()) columns += ",";
  }
  return "Create table " + AccessSqlName(ATableName) + "(\r" + columns + "\r)";
}

std::string AccessColumnName(const std::string& AName) {
  if (AName.find(']') == std::string::npos) return "[" + AName + "]";
  std::string quoted = "\"";
  for (char c : AName) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string AccessSqlName(const std::string& AName) {
  return IsAccessTableName(AName) && !IsSqlKeyword(AName) ? AName : AccessColumnName(AName);
}

bool IsAccessTableName(const std::string& ATableName) {
  if (ATableName.empty()) return false;
  size_t at = 0;
  bool first = true;
  while (at < ATableName.size()) {
    uint32_t code = 0;
    if (!NextCodePoint(ATableName, at, code)) return false;
    bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == '_' ||
                  (code >= 0x80 && IsUnicodeLetter(code));
    bool digit = code >= '0' && code <= '9';
    if (!letter && !(digit && !first)) return false;
    first = false;
  }
  return true;
}

void ShowAccessExport(TDataSet* ADataSet) {
  std::unique_ptr<TFrmConverttoAccess> form = std::make_unique<TFrmConverttoAccess>(nullptr);
  form->FDataSet = ADataSet;
  form->ShowModal();
}

}  // namespace kv
