// The Word export against the recording word processor: the exact calls,
// the table they make, the failure paths and the grid command's steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/GridExportWord.h"
#include "commands/WordExport.h"
#include "platform/office/RecordingWordProcessor.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUI.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using testing::TCurrentDirGuard;
using testing::TScratchDir;
using testing::TViewForm;
using Calls = std::vector<std::string>;

// Three fields shown by four columns: "code" (caption 编号), "name" hidden,
// a column with an empty caption bound to "qty", and a column bound to
// nothing (caption 备注).  Three records; the second is current.
struct TWordFixture {
  TWordFixture() {
    Form.Define({{"code", ftString, 10}, {"name", ftString, 20}, {"qty", ftInteger}});
    Form.AddRow({"A1", "甲", "3"});
    Form.AddRow({"B2", "乙", ""});
    Form.AddRow({"C3", "丙", "12"});
    Form.AddColumn("code")->SetCaption("编号");
    Form.AddColumn("name")->SetVisible(false);
    Form.AddColumn("qty")->SetCaption("");
    Form.AddColumn()->SetCaption("备注");
    Form.DataSet->SetRecNo(2);
  }
  TViewForm Form;
  TWordProcessorRecorder Recorder;
  TWordProcessorFactoryScope Factory{Recorder.Factory()};
  TScriptedUIService UI;
  TUIServiceScope UIScope{UI};
};

// Counts what the dataset tells its controls.
struct TCountingLink : TDataLink {
  int Events = 0;
  void DataSetChanged() override { ++Events; }
  void DataSetScrolled() override { ++Events; }
};

// The calls that write one row of ACount cells.
void AddRowCalls(Calls& ACalls, const std::string& ABlock, int ACount) {
  std::string n = std::to_string(ACount);
  ACalls.push_back("Insert(" + RecordedText(ABlock) + ")");
  ACalls.push_back("LineUp(" + n + ", " + n + ")");
  ACalls.push_back("TextToTable(ConvertFrom=0, NumColumns=" + n + ")");
  ACalls.push_back("LineDown(" + std::to_string(ACount + 1) + ", 0)");
}

TEST(WriteGridToWord, ExactCallsForVisibleColumnsInIndexOrder) {
  for (bool show : {true, false}) {
    TWordFixture f;
    WriteGridToWord(f.Form.Grid, "/out/r.doc", show);
    Calls want = {"Create"};
    if (show) want.push_back("AppShow()");
    want.push_back("FileNew()");
    AddRowCalls(want, "编号\r\r备注\r", 3);
    AddRowCalls(want, "A1\r3\r\r", 3);
    AddRowCalls(want, "B2\r\r\r", 3);
    AddRowCalls(want, "C3\r12\r\r", 3);
    want.push_back("FileSaveAs(Name=\"/out/r.doc\", Format=0)");
    want.push_back("Release");
    EXPECT_EQ(f.Recorder.Calls, want) << "show " << show;
    EXPECT_TRUE(f.UI.Questions().empty());
    EXPECT_EQ(f.Form.DataSet->RecNo(), 2);  // the current record is kept
  }
}

TEST(WriteGridToWord, TheCallsMakeOneTableOfRecordsPlusOneRows) {
  TWordFixture f;
  WriteGridToWord(f.Form.Grid, "/out/r.doc", false);
  std::vector<const TWordTable*> tables = f.Recorder.Document.Tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->Columns, 3);
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(tables[0]->Rows, (Rows{{"编号", "", "备注"}, {"A1", "3", ""}, {"B2", "", ""}, {"C3", "12", ""}}));
  // The table is followed by the document's last, empty paragraph only.
  ASSERT_EQ(f.Recorder.Document.Items().size(), 2u);
  EXPECT_EQ(f.Recorder.Document.Items()[1].Text, "");
}

// A value with a line break used to add a paragraph to its block, so the
// values after it moved one cell to the right: each break is now a line
// break inside the cell.
TEST(WriteGridToWord, LineBreaksInsideValuesStayInTheirCell) {
  EXPECT_EQ(WordCellText("a\r\nb\rc\nd"), "a\vb\vc\vd");
  EXPECT_EQ(WordCellText("\n\n"), "\v\v");
  EXPECT_EQ(WordCellText("plain 文本"), "plain 文本");

  TWordFixture f;
  f.Form.DataSet->First();
  f.Form.DataSet->Edit();
  f.Form.DataSet->FieldByName("code")->SetAsString("第一行\r\n第二行\n三");
  f.Form.DataSet->Post();
  WriteGridToWord(f.Form.Grid, "/out/r.doc", false);
  EXPECT_EQ(f.Recorder.Calls[6], "Insert(\"第一行\\v第二行\\v三\\r3\\r\\r\")");
  const TWordTable* table = f.Recorder.Document.Tables().at(0);
  ASSERT_EQ(table->Rows.size(), 4u);
  EXPECT_EQ(table->Rows[1], (std::vector<std::string>{"第一行\v第二行\v三", "3", ""}));
}

TEST(WriteGridToWord, NoWordProcessorGivesTheMessageAndLeavesTheDataSetAlone) {
  // Creation, AppShow and FileNew failing all count as "not installed".
  for (const char* failing : {"Create", "AppShow", "FileNew"}) {
    TWordFixture f;
    if (std::string(failing) == "Create")
      f.Recorder.FailCreate = true;
    else
      f.Recorder.FailOn(failing);
    TCountingLink link;
    link.SetDataSource(f.Form.Source);
    WriteGridToWord(f.Form.Grid, "/out/r.doc", true);
    ASSERT_EQ(f.UI.Questions().size(), 1u) << failing;
    EXPECT_EQ(f.UI.Questions()[0].Kind, TUIQuestionKind::ShowMessage);
    EXPECT_EQ(f.UI.Questions()[0].Text, "本机没有安装WORD！");
    EXPECT_EQ(f.Recorder.Calls.back(), std::string(failing) == "Create" ? "Create failed" : "Release");
    EXPECT_TRUE(f.Recorder.SavedAs.empty());
    EXPECT_EQ(f.Form.DataSet->RecNo(), 2);
    EXPECT_EQ(link.Events, 0) << failing;
    EXPECT_FALSE(f.Form.DataSet->ControlsDisabled());
    link.SetDataSource(nullptr);
  }
}

TEST(WriteGridToWord, FailuresAfterTheConnectionRestoreTheRecordAndControls) {
  // FileSaveAs failing, and a row command failing in the middle of the walk.
  const struct {
    const char* Call;
    int Occurrence;
  } cases[] = {{"FileSaveAs", 1}, {"TextToTable", 3}};
  for (const auto& c : cases) {
    TWordFixture f;
    f.Recorder.FailOn(c.Call, c.Occurrence);
    EXPECT_THROW(WriteGridToWord(f.Form.Grid, "/out/r.doc", false), EOleException) << c.Call;
    EXPECT_EQ(f.Form.DataSet->RecNo(), 2) << c.Call;
    EXPECT_FALSE(f.Form.DataSet->ControlsDisabled()) << c.Call;
    EXPECT_EQ(f.Recorder.Calls.back(), "Release");
    EXPECT_TRUE(f.Recorder.SavedAs.empty());
  }
}

TEST(WriteGridToWord, AViewWithoutVisibleColumnsIsAnErrorBeforeAnyCall) {
  TWordFixture f;
  for (int i = 0; i < f.Form.View->ColumnCount(); ++i) f.Form.View->Columns(i)->SetVisible(false);
  EXPECT_THROW(WriteGridToWord(f.Form.Grid, "/out/r.doc", false), EInvalidOperation);
  EXPECT_TRUE(f.Recorder.Calls.empty());
}

TEST(GridExportWord, PromptsFixesTheExtensionAndWritesShown) {
  TCurrentDirGuard cwd;
  TScratchDir dir;
  TWordFixture f;
  f.UI.QueueSave(dir.File("report"));
  GridExportWord(f.Form.Grid);
  ASSERT_EQ(f.UI.Questions().size(), 1u);
  EXPECT_EQ(f.UI.Questions()[0].Filter, "Word文件(*.doc)|*.doc");
  EXPECT_EQ(f.Recorder.SavedAs, std::vector<std::string>{dir.File("report.doc")});
  EXPECT_EQ(f.Recorder.Calls.at(1), "AppShow()");

  // An existing target: No ends the command, Yes leaves the file to be
  // replaced by the word processor (not deleted first).
  dir.Write("old.doc", "old");
  f.UI.QueueSave(dir.File("old.doc"));
  f.UI.QueueAnswer(IDNO);
  f.UI.QueueSave(dir.File("old.DOC"));
  f.UI.QueueAnswer(IDYES);
  f.Recorder.Calls.clear();
  GridExportWord(f.Form.Grid);
  EXPECT_TRUE(f.Recorder.Calls.empty());
  GridExportWord(f.Form.Grid);
  EXPECT_EQ(f.Recorder.SavedAs.back(), dir.File("old.DOC"));
  EXPECT_TRUE(FileExists(dir.File("old.doc")));
}

TEST(GridExportWord, DoesNothingForAnEmptyOrUnboundView) {
  TWordFixture f;
  f.Form.DataSet->First();
  while (!f.Form.DataSet->IsEmpty()) f.Form.DataSet->Delete();
  GridExportWord(f.Form.Grid);  // empty dataset: no prompt
  f.Form.View->DataController()->SetDataSource(nullptr);
  GridExportWord(f.Form.Grid);  // no data source
  EXPECT_TRUE(f.UI.Questions().empty());
  EXPECT_TRUE(f.Recorder.Calls.empty());
}

}  // namespace
}  // namespace kv
