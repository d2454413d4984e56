// The Word export against the recording word processor: the exact calls,
// the table they make, the failure paths and the grid command's steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/GridExportWord.h"
#include "commands/WordExport.h"
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "export/core/ExportMessages.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Files.h"
#include "platform/ui/Forms.h"
#include "platform/office/RecordingWordProcessor.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"
#include "support/TestErrors.h"
#include "platform/ui/ScriptedUI.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using testing::MessageOf;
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
  TScratchDir Dir;
  std::string Target = Dir.File("r.doc");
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
    WriteGridToWord(f.Form.Grid, f.Target, show);
    Calls want = {"Create"};
    if (show) want.push_back("AppShow()");
    want.push_back("FileNew()");
    AddRowCalls(want, "编号\r\r备注\r", 3);
    AddRowCalls(want, "A1\r3\r\r", 3);
    AddRowCalls(want, "B2\r\r\r", 3);
    AddRowCalls(want, "C3\r12\r\r", 3);
    want.push_back("FileSaveAs(Name=" + RecordedText(f.Target) + ", Format=0)");
    want.push_back("Release");
    EXPECT_EQ(f.Recorder.Calls, want) << "show " << show;
    EXPECT_TRUE(f.UI.Questions().empty());
    EXPECT_EQ(f.Form.DataSet->RecNo(), 2);  // the current record is kept
  }
}

TEST(WriteGridToWord, TheCallsMakeOneTableOfRecordsPlusOneRows) {
  TWordFixture f;
  WriteGridToWord(f.Form.Grid, f.Target, false);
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
  WriteGridToWord(f.Form.Grid, f.Target, false);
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
    WriteGridToWord(f.Form.Grid, f.Target, true);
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
    EXPECT_THROW(WriteGridToWord(f.Form.Grid, f.Target, false), EOleException) << c.Call;
    EXPECT_EQ(f.Form.DataSet->RecNo(), 2) << c.Call;
    EXPECT_FALSE(f.Form.DataSet->ControlsDisabled()) << c.Call;
    EXPECT_EQ(f.Recorder.Calls.back(), "Release");
    EXPECT_TRUE(f.Recorder.SavedAs.empty());
  }
}

TEST(WriteGridToWord, AViewWithoutVisibleColumnsIsAnErrorBeforeAnyCall) {
  TWordFixture f;
  for (int i = 0; i < f.Form.View->ColumnCount(); ++i) f.Form.View->Columns(i)->SetVisible(false);
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { WriteGridToWord(f.Form.Grid, f.Target, false); }),
            "视图中没有可见的列，不能导出WORD文件！");
  EXPECT_TRUE(f.Recorder.Calls.empty());
  EXPECT_FALSE(FileExists(f.Target));
}

// Every character a document can hold stays in its cell; control
// characters are dropped, what a document cannot hold becomes U+FFFD, and
// the table keeps its shape.
TEST(WriteGridToWord, CellsKeepEveryCharacterADocumentHolds) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string Value;
    std::string Cell;
  } cases[] = {
      {"控制\a字符", "控制字符"},
      {std::string("a\0b", 3), "ab"},
      {"\x01\x02\x07\x08\x0C\x13\x14\x15\x1F|", "|"},
      {"tab\there", "tab\there"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "x" + fffd + "y" + fffd + "z"},
      {"bad\xFF\xC3(", "bad" + fffd + fffd + "("},
      {"sur\xED\xA0\x80rogate", "sur" + fffd + "rogate"},
      {"😀 é 中 \xC2\x85", "😀 é 中 \xC2\x85"},
  };
  TWordFixture f;
  f.Form.DataSet->First();
  for (const auto& c : cases) {
    f.Form.DataSet->Append();
    f.Form.DataSet->FieldByName("code")->SetAsString(c.Value);
    f.Form.DataSet->Post();
  }
  WriteGridToWord(f.Form.Grid, f.Target, false);
  std::vector<const TWordTable*> tables = f.Recorder.Document.Tables();
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0]->Rows.size(), 4u + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(WordCellText(cases[i].Value), cases[i].Cell) << i;
    EXPECT_EQ(tables[0]->Rows[4 + i], (std::vector<std::string>{cases[i].Cell, "", ""})) << i;
  }
}

// A bitmap in a binary field becomes the cell's picture; other bytes a
// placeholder with their size; no bytes an empty cell.
TEST(WriteGridToWord, BinaryFieldsGivePicturesOrPlaceholders) {
  TScratchDir dir;
  TViewForm form;
  form.Define({{"id", ftInteger}, {"pic", ftBlob}});
  TBitmap bitmap(3, 2);
  bitmap.Fill(0x336699);
  TMemoryStream bmp;
  bitmap.SaveToStream(bmp);
  form.AddRow({"1", bmp.Data()});
  form.AddRow({"2", "BM not a bitmap"});
  form.AddRow({"3", ""});
  form.AddColumn("id");
  form.AddColumn("pic");
  TWordProcessorRecorder recorder;
  TWordProcessorFactoryScope factory{recorder.Factory()};
  WriteGridToWord(form.Grid, dir.File("p.doc"), false);
  const size_t bmpSize = bmp.Data().size();
  EXPECT_EQ(std::count(recorder.Calls.begin(), recorder.Calls.end(),
                       "InsertPicture(3x2, " + std::to_string(bmpSize) + " bytes)"),
            1);
  const TWordTable* table = recorder.Document.Tables().at(0);
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(table->Rows, (Rows{{"id", "pic"}, {"1", WordPictureMark(0)}, {"2", "[二进制 15 B]"}, {"3", ""}}));
  ASSERT_EQ(recorder.Document.Pictures().size(), 1u);
  EXPECT_EQ(recorder.Document.Pictures()[0].Width, 3);
  EXPECT_EQ(recorder.Document.Pictures()[0].Height, 2);
  EXPECT_EQ(ReadFileBytes(dir.File("p.doc")), "id\tpic\n1\t[picture 0]\n2\t[二进制 15 B]\n3\t\n\n");
}

// A table holds 63 columns: with more, the first 63 are written and the
// columns left out are reported after the file is in place.
TEST(WriteGridToWord, ColumnsPastTheTableLimitAreReportedAfterTheFileIsWritten) {
  for (int columns : {63, 64, 100}) {
    TScratchDir dir;
    TViewForm form;
    for (int c = 0; c < columns; ++c) form.DataSet->FieldDefs().Add("f" + std::to_string(c), ftInteger);
    form.DataSet->CreateDataSet();
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(std::to_string(c));
    form.AddRow(row);
    for (int c = 0; c < columns; ++c) form.AddColumn("f" + std::to_string(c));
    TWordProcessorRecorder recorder;
    TWordProcessorFactoryScope factory{recorder.Factory()};
    std::string message =
        MessageOf<EcxExportData>([&] { WriteGridToWord(form.Grid, dir.File("w.doc"), false); });
    EXPECT_EQ(message, columns > 63 ? "超出WORD表格的范围(最多63列), 有 " + std::to_string(columns - 63) + " 列未导出"
                                    : "")
        << columns;
    ASSERT_TRUE(FileExists(dir.File("w.doc"))) << columns;
    const TWordTable* table = recorder.Document.Tables().at(0);
    EXPECT_EQ(table->Columns, std::min(columns, 63));
    EXPECT_EQ(table->Rows.at(1).back(), "62");
  }
}

// The target is taken as every export takes it: a read-only or held target
// is refused before the word processor is asked for anything, and a failed
// save leaves the old file and no temporary file.
TEST(WriteGridToWord, TheTargetIsReplacedOnlyByACompleteDocument) {
  {
    TWordFixture f;
    f.Dir.Write("r.doc", "old");
    ::chmod(f.Target.c_str(), 0444);
    EXPECT_THROW(WriteGridToWord(f.Form.Grid, f.Target, false), EFCreateError);
    EXPECT_TRUE(f.Recorder.Calls.empty());
    EXPECT_EQ(ReadFileBytes(f.Target), "old");
  }
  {
    TWordFixture f;
    f.Dir.Write("r.doc", "old");
    TReplacingFiles other;  // another export writing the same file
    other.AddFile(f.Target);
    EXPECT_THROW(WriteGridToWord(f.Form.Grid, f.Target, false), EFCreateError);
    EXPECT_TRUE(f.Recorder.Calls.empty());
  }
  {
    TWordFixture f;
    f.Dir.Write("r.doc", "old");
    f.Recorder.FailOn("FileSaveAs");
    EXPECT_THROW(WriteGridToWord(f.Form.Grid, f.Target, false), EOleException);
    EXPECT_EQ(ReadFileBytes(f.Target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.Dir.Path()), {}), 1);
    // And a save that works replaces it.
    TWordFixture g;
    WriteGridToWord(g.Form.Grid, g.Target, false);
    EXPECT_EQ(ReadFileBytes(g.Target), "编号\t\t备注\nA1\t3\t\nB2\t\t\nC3\t12\t\n\n");
  }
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
