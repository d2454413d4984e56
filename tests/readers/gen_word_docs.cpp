// Writes Word documents through the Word export and the office, for the
// reader tests.
//
//   gen_word_docs OUT_DIR
//
// The view: columns 编号 (code), a hidden column (name), a column with an
// empty caption (qty), one bound to nothing (备注) and 说明 (note); the
// records: the four special ones below, then R001 .. R150.  OUT_DIR gets
// fixture.doc (the document sent to the office when saved) and
// fixture-live.doc (the same document mirrored into the office row by row,
// as a watched document is).
#include <cstdio>
#include <exception>
#include <string>

#include "commands/WordExport.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "platform/data/DBFields.h"
#include "platform/data/MemDataSet.h"
#include "platform/office/OfficeWordProcessor.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUI.h"

using namespace kv;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_word_docs OUT_DIR\n");
    return 2;
  }
  try {
    std::string out = argv[1];
    TComponent form;
    auto* dataSet = new TMemDataSet(&form);
    dataSet->FieldDefs().Add("code", ftString, 20);
    dataSet->FieldDefs().Add("name", ftString, 20);
    dataSet->FieldDefs().Add("qty", ftInteger, 0);
    dataSet->FieldDefs().Add("note", ftString, 100);
    dataSet->CreateDataSet();
    auto add = [&](const std::string& ACode, const std::string& AName, const std::string& AQty,
                   const std::string& ANote) {
      dataSet->Append();
      dataSet->FieldByName("code")->SetAsString(ACode);
      dataSet->FieldByName("name")->SetAsString(AName);
      if (!AQty.empty()) dataSet->FieldByName("qty")->SetAsString(AQty);
      if (!ANote.empty()) dataSet->FieldByName("note")->SetAsString(ANote);
      dataSet->Post();
    };
    add("A1", "甲", "3", "第一行\r\n第二行\n第三行");
    add("B2", "乙", "", "");
    add("C3", "丙", "12", "  两端空格  中间两个 ");
    add("D4 <&>\"", "丁", "-7", "tab\there");
    for (int i = 1; i <= 150; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "R%03d", i);
      add(code, "名", std::to_string(i * 10), "说明" + std::to_string(i));
    }
    auto* source = new TDataSource(&form);
    source->SetDataSet(dataSet);
    auto* grid = new TcxGrid(&form);
    auto* view = new TcxGridDBBandedTableView(&form);
    view->DataController()->SetDataSource(source);
    grid->Levels()->Add()->SetGridView(view);
    TcxGridBand* band = view->Bands()->Add();
    auto column = [&](const std::string& AField) {
      TcxGridDBBandedColumn* c = view->CreateColumn();
      c->DataBinding()->FieldName = AField;
      c->Position().SetBand(band);
      return c;
    };
    column("code")->SetCaption("编号");
    column("name")->SetVisible(false);
    column("qty")->SetCaption("");
    column("")->SetCaption("备注");
    column("note")->SetCaption("说明");
    dataSet->SetRecNo(2);

    TScriptedUIService ui;
    TUIServiceScope scope(ui);
    WriteGridToWord(grid, out + "/fixture.doc", false);
    {
      TWordProcessorFactoryScope live([] { return CreateOfficeWordProcessor(TOfficeWordOptions{true, 0}); });
      WriteGridToWord(grid, out + "/fixture-live.doc", false);
    }
    for (const TUIQuestion& q : ui.Questions()) std::fprintf(stderr, "message: %s\n", q.Text.c_str());
    if (!ui.Questions().empty()) return 1;
    if (dataSet->RecNo() != 2) {
      std::fprintf(stderr, "the current record moved to %d\n", dataSet->RecNo());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_word_docs: %s\n", e.what());
    return 1;
  }
}
