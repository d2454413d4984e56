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
// as a watched document is).  With the same office: hostile.doc (texts
// with characters a document cannot hold, a bitmap and other bytes in a
// binary column), wide.doc (17 columns: a landscape page) and cols64.doc /
// cols100.doc (more columns than a table holds: the report goes to stderr
// as "cut: MESSAGE").
#include <cstdio>
#include <exception>
#include <string>

#include "commands/WordExport.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "platform/data/DBFields.h"
#include "platform/ui/Forms.h"
#include "platform/data/MemDataSet.h"
#include "export/core/ExportMessages.h"
#include "platform/graphics/Bitmap.h"
#include "platform/office/OfficeWordProcessor.h"
#include "platform/ui/ScriptedUI.h"
#include "platform/system/Streams.h"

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

    // Hostile texts and binary values, each row's first cell naming the case.
    {
      TComponent other;
      auto* ds = new TMemDataSet(&other);
      ds->FieldDefs().Add("case", ftString, 20);
      ds->FieldDefs().Add("text", ftString, 100);
      ds->FieldDefs().Add("bin", ftBlob, 0);
      ds->CreateDataSet();
      TBitmap bitmap(48, 32);
      bitmap.Fill(0x2080C0);
      TMemoryStream bmp;
      bitmap.SaveToStream(bmp);
      const std::pair<const char*, std::string> rows[] = {
          {"control", "控制\a字符"},
          {"nul", std::string("a\0b", 3)},
          {"nonchar", "x\xEF\xBF\xBEy\xEF\xBF\xBFz"},
          {"invalid", "bad\xFF|"},
          {"surrogate", "s\xED\xA0\x80t"},
          {"marks", "\x01\x07\x13\x14\x15|"},
          {"emoji", "😀 é"},
      };
      for (const auto& [name, text] : rows) {
        ds->Append();
        ds->FieldByName("case")->SetAsString(name);
        ds->FieldByName("text")->SetAsString(text);
        ds->Post();
      }
      ds->Append();
      ds->FieldByName("case")->SetAsString("picture");
      ds->FieldByName("bin")->SetAsString(bmp.Data());
      ds->Post();
      ds->Append();
      ds->FieldByName("case")->SetAsString("bytes");
      ds->FieldByName("bin")->SetAsString(std::string("\x00\x01\x02zip", 6));
      ds->Post();
      auto* src = new TDataSource(&other);
      src->SetDataSet(ds);
      auto* g = new TcxGrid(&other);
      auto* v = new TcxGridDBBandedTableView(&other);
      v->DataController()->SetDataSource(src);
      g->Levels()->Add()->SetGridView(v);
      TcxGridBand* b = v->Bands()->Add();
      for (const char* f : {"case", "text", "bin"}) {
        TcxGridDBBandedColumn* c = v->CreateColumn();
        c->DataBinding()->FieldName = f;
        c->Position().SetBand(b);
      }
      WriteGridToWord(g, out + "/hostile.doc", false);
    }
    // Wide tables: 17 columns, 64 and 100.
    for (int columns : {17, 64, 100}) {
      TComponent other;
      auto* ds = new TMemDataSet(&other);
      for (int c = 0; c < columns; ++c) ds->FieldDefs().Add("c" + std::to_string(c), ftString, 40);
      ds->CreateDataSet();
      for (int r = 0; r < 30; ++r) {
        ds->Append();
        for (int c = 0; c < columns; ++c)
          ds->Fields(c)->SetAsString(columns == 17 ? "值" + std::to_string(r) + "-" + std::to_string(c) + " text"
                                                   : std::to_string(r * 1000 + c));
        ds->Post();
      }
      auto* src = new TDataSource(&other);
      src->SetDataSet(ds);
      auto* g = new TcxGrid(&other);
      auto* v = new TcxGridDBBandedTableView(&other);
      v->DataController()->SetDataSource(src);
      g->Levels()->Add()->SetGridView(v);
      TcxGridBand* b = v->Bands()->Add();
      for (int c = 0; c < columns; ++c) {
        TcxGridDBBandedColumn* col = v->CreateColumn();
        col->DataBinding()->FieldName = "c" + std::to_string(c);
        col->Position().SetBand(b);
      }
      const std::string name = columns == 17 ? "wide" : "cols" + std::to_string(columns);
      try {
        WriteGridToWord(g, out + "/" + name + ".doc", false);
      } catch (const EcxExportData& e) {
        std::fprintf(stderr, "cut: %s: %s\n", name.c_str(), e.what());
      }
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
