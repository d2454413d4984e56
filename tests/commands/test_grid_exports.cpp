// The file-writing export commands of the grid's menu: preconditions in
// order, filters and extensions, the overwrite question, the entry points'
// files (also from card and chart views), and the Excel step.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "commands/GridCommands.h"
#include "commands/GridExports.h"
#include "commands/MenuExportOptions.h"
#include "gridpack/DBCardView.h"
#include "gridpack/DBChartView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/GridMenu.h"
#include "platform/system/Streams.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedUI.h"
#include "support/RecordingShellAutomation.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using testing::TCurrentDirGuard;
using testing::TRecordingShellAutomation;
using testing::TScratchDir;
using testing::TViewForm;

using TCommand = void (*)(TcxGrid*);

struct TCommandCase {
  const char* Name;
  TCommand Command;
  const char* Filter;
  const char* Extension;
  bool NeedsBoundView;
  std::string Signature;  // how the written file starts
};

// Whether ABytes are a file of command AC: its signature first, the column
// caption "QTY" inside (the second table field "F1" in a dBASE table).
bool LooksWritten(const TCommandCase& AC, const std::string& ABytes) {
  const char* marker = AC.Command == GridExportDBF ? "F1" : "QTY";
  return ABytes.compare(0, AC.Signature.size(), AC.Signature) == 0 && ABytes.find(marker) != std::string::npos;
}

const TCommandCase kCommands[] = {
    {"dbf", GridExportDBF, "DBF文件(*.dbf)|*.dbf", ".dbf", true, std::string("\x03", 1)},
    {"txt", GridExportText, "文本文件(*.txt)|*.txt", ".txt", false, ""},
    {"xls", GridExportExcel, "文本文件(*.xls)|*.xls", ".xls", false,
     std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},
    {"html", GridExportHTML, "HTML文件(*.html)|*.html", ".html", false, "<"},
    {"xml", GridExportXML, "XML文件(*.xml)|*.xml", ".xml", false, "<?xml"},
};

// A descendant of the banded view: not "exactly" the bound view's class.
class TDerivedBandedView : public TcxGridDBBandedTableView {
 public:
  using TcxGridDBBandedTableView::TcxGridDBBandedTableView;
};

class GridExportsTest : public ::testing::Test {
 protected:
  GridExportsTest() : uiScope(ui), shellScope(shell) {
    form.Define({{"NAME", ftString, 10}, {"QTY", ftInteger}});
    form.AddRow({"张三", "3"});
    form.AddRow({"李四", "12"});
    form.BindAllFields();
  }
  TCurrentDirGuard cwd;
  TScratchDir dir;
  TViewForm form;
  TScriptedUIService ui;
  TUIServiceScope uiScope;
  TRecordingShellAutomation shell;
  TShellAutomationScope shellScope;
};

// The states of a grid that the preconditions test, in their order; each
// makes the grid of AForm fail one more test than the one before.
struct TGridState {
  const char* Name;
  std::function<void(TViewForm&)> Apply;
  bool AnyViewAsks;  // the text, Excel, HTML and XML commands still ask
};

const TGridState kStates[] = {
    {"no level", [](TViewForm& f) { f.Grid = new TcxGrid(&f.Form); }, false},
    {"level without view", [](TViewForm& f) { f.Grid->Levels()->Items(0)->SetGridView(nullptr); }, false},
    {"table view",
     [](TViewForm& f) {
       auto* view = new TcxGridDBTableView(&f.Form);
       view->DataController()->SetDataSource(f.Source);
       f.Grid->Levels()->Items(0)->SetGridView(view);
     },
     true},
    {"descendant of the banded view",
     [](TViewForm& f) {
       auto* view = new TDerivedBandedView(&f.Form);
       view->DataController()->SetDataSource(f.Source);
       f.Grid->Levels()->Items(0)->SetGridView(view);
     },
     true},
    {"no data source", [](TViewForm& f) { f.View->DataController()->SetDataSource(nullptr); }, true},
    {"no dataset", [](TViewForm& f) { f.Source->SetDataSet(nullptr); }, true},
    {"closed dataset", [](TViewForm& f) { f.DataSet->Close(); }, true},
};

TEST(GridExportPreconditions, FailedTestsEndTheCommandBeforeAnyPrompt) {
  TCurrentDirGuard cwd;
  for (const TCommandCase& command : kCommands) {
    for (const TGridState& state : kStates) {
      TViewForm form;
      form.Define({{"NAME", ftString, 10}});
      form.AddRow({"a"});
      form.BindAllFields();
      state.Apply(form);
      TScriptedUIService ui;  // no answers queued: an unexpected prompt raises
      TUIServiceScope scope(ui);
      bool asks = state.AnyViewAsks && !command.NeedsBoundView;
      if (asks) ui.QueueSaveCancel();
      EXPECT_NO_THROW(command.Command(form.Grid)) << command.Name << ", " << state.Name;
      EXPECT_EQ(ui.Questions().size(), asks ? 1u : 0u) << command.Name << ", " << state.Name;
    }
    // No grid at all: nothing either.
    TScriptedUIService ui;
    TUIServiceScope scope(ui);
    command.Command(nullptr);
    EXPECT_TRUE(ui.Questions().empty());
  }
}

TEST_F(GridExportsTest, EachCommandAsksWithItsFilterAndWritesItsExtension) {
  for (const TCommandCase& c : kCommands) {
    const std::string chosen = dir.File(std::string("report_") + c.Name);
    ui.QueueSave(chosen);
    c.Command(form.Grid);
    const TUIQuestion& q = ui.Questions().back();
    EXPECT_EQ(q.Kind, TUIQuestionKind::SaveDialog);
    EXPECT_EQ(q.Filter, c.Filter);
    EXPECT_EQ(q.Text, "untitle");
    EXPECT_TRUE(LooksWritten(c, ReadFileBytes(chosen + c.Extension))) << c.Name;
  }
  EXPECT_EQ(ui.Questions().size(), 5u);  // no overwrite question for new files
  // A name with the right extension in other letter case is kept as it is.
  ui.QueueSave(dir.File("KEEP.TXT"));
  GridExportText(form.Grid);
  EXPECT_TRUE(FileExists(dir.File("KEEP.TXT")));
  EXPECT_FALSE(FileExists(dir.File("KEEP.TXT.txt")));
}

TEST_F(GridExportsTest, TextExcelHtmlAndXmlWriteCardAndChartViews) {
  // The active view becomes a card view (one card per record, a row per
  // field) or a chart view (the names as categories, QTY as its series) on
  // the same data.  The text and workbook writers get the chart's data as a
  // table, the page writers its picture.
  struct TViewCase {
    const char* Name;
    std::function<TcxCustomGridView*(TViewForm&)> Make;
    // What the file of each command holds besides its signature.
    std::map<std::string, std::vector<std::string>> Holds;
  };
  const TViewCase views[] = {
      {"card view",
       [](TViewForm& f) -> TcxCustomGridView* {
         auto* cards = new TcxGridDBCardView(&f.Form);
         cards->DataController()->SetDataSource(f.Source);
         for (const char* field : {"NAME", "QTY"}) cards->CreateRow()->DataBinding()->FieldName = field;
         return cards;
       },
       {{"txt", {"QTY", "12", "\xC0\xEE\xCB\xC4"}},  // 李四 in the system code page
        {"xls", {"QTY"}},
        {"html", {"QTY", "12"}},
        {"xml", {"QTY", "12"}}}},
      {"chart view",
       [](TViewForm& f) -> TcxCustomGridView* {
         auto* chart = new TcxGridDBChartView(&f.Form);
         chart->DataController()->SetDataSource(f.Source);
         chart->Categories()->DataBinding()->FieldName = "NAME";
         TcxGridDBChartSeries* series = chart->CreateSeries();
         series->DataBinding()->FieldName = "QTY";
         series->DisplayText = "QTY";
         return chart;
       },
       {{"txt", {"Category", "QTY", "12"}},
        {"xls", {"Category", "QTY"}},
        {"html", {"<img src="}},
        {"xml", {"<IMAGE Src="}}}},
  };
  for (const TViewCase& v : views) {
    form.Grid->Levels()->Items(0)->SetGridView(v.Make(form));
    for (const TCommandCase& c : kCommands) {
      if (c.NeedsBoundView) continue;
      SCOPED_TRACE(std::string(v.Name) + ", " + c.Name);
      const std::string chosen = dir.File(std::string(v.Name[1] == 'a' ? "cards_" : "chart_") + c.Name);
      ui.QueueSave(chosen);
      c.Command(form.Grid);
      const std::string bytes = ReadFileBytes(chosen + c.Extension);
      EXPECT_EQ(bytes.compare(0, c.Signature.size(), c.Signature), 0);
      // A workbook keeps a text in 8 bits or in UTF-16: either form counts.
      auto holds = [&bytes](const std::string& AText) {
        std::string wide;
        for (char ch : AText) wide += std::string{ch, '\0'};
        return bytes.find(AText) != std::string::npos || bytes.find(wide) != std::string::npos;
      };
      for (const std::string& text : v.Holds.at(c.Name)) EXPECT_TRUE(holds(text)) << text;
    }
  }
}

TEST_F(GridExportsTest, NoToTheOverwriteQuestionWritesNothing) {
  for (const TCommandCase& c : kCommands) {
    const std::string target = dir.File(std::string("old") + c.Extension);
    dir.Write(std::string("old") + c.Extension, "old bytes");
    ui.QueueSave(dir.File("old"));
    ui.QueueAnswer(IDNO);
    c.Command(form.Grid);
    const TUIQuestion& q = ui.Questions().back();
    EXPECT_EQ(q.Kind, TUIQuestionKind::MessageBox) << c.Name;
    EXPECT_EQ(q.Caption, "提示信息");
    EXPECT_EQ(q.Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ReadFileBytes(target), "old bytes") << c.Name;
  }
  EXPECT_TRUE(shell.Opened.empty());
  EXPECT_EQ(shell.PresenceTests, 0);
}

TEST_F(GridExportsTest, YesReplacesTheFile) {
  for (const TCommandCase& c : kCommands) {
    const std::string name = std::string("old") + c.Extension;
    dir.Write(name, "old bytes that are longer than nothing");
    ui.QueueSave(dir.File(name));
    ui.QueueAnswer(IDYES);
    c.Command(form.Grid);
    EXPECT_TRUE(LooksWritten(c, ReadFileBytes(dir.File(name)))) << c.Name;
  }
}

TEST_F(GridExportsTest, DbfReplacesTheOldTableOnlyAfterYes) {
  // The old file is still there while the question is asked.
  dir.Write("t.dbf", "old table");
  struct TWatchingUI : TScriptedUIService {
    std::string Watched;
    bool ExistedWhenAsked = false;
    int MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) override {
      ExistedWhenAsked = FileExists(Watched);
      return TScriptedUIService::MessageBox(AText, ACaption, AFlags);
    }
  } watching;
  watching.Watched = dir.File("t.dbf");
  TUIServiceScope scope(watching);
  watching.QueueSave(dir.File("t"));
  watching.QueueAnswer(IDYES);
  GridExportDBF(form.Grid);
  EXPECT_TRUE(watching.ExistedWhenAsked);
  std::string bytes = ReadFileBytes(dir.File("t.dbf"));
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], '\x03');
  EXPECT_EQ(bytes[4], 2);  // two records
}

TEST_F(GridExportsTest, DbfKeepsTheOldTableWhenTheExportFails) {
  // 129 fields: more than a dBASE table holds, refused by the writer.
  TViewForm wide;
  for (int i = 0; i < 129; ++i) wide.DataSet->FieldDefs().Add("C" + std::to_string(i), ftInteger, 0);
  wide.DataSet->CreateDataSet();
  wide.AddRow(std::vector<std::string>(129, "1"));
  wide.BindAllFields();
  dir.Write("t.dbf", "old table");
  dir.Write("t.dbt", "old memo");
  ui.QueueSave(dir.File("t"));
  ui.QueueAnswer(IDYES);
  EXPECT_ANY_THROW(GridExportDBF(wide.Grid));
  EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), "old table");
  EXPECT_EQ(ReadFileBytes(dir.File("t.dbt")), "old memo");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // no temporary left
}

// The host hears the final target (extension added) before the work starts
// and the engine's phases while the grid exports write.
TEST_F(GridExportsTest, TheHostHearsTheFinalTargetAndTheEnginesPhases) {
  for (const TCommandCase& c : kCommands) {
    std::vector<std::string> started;
    std::vector<TcxExportPhase> phases;
    bool existedAtStart = true;
    TMenuExportOptions options;
    options.Started = [&](const std::string& AFileName) {
      started.push_back(AFileName);
      existedAtStart = FileExists(AFileName);
    };
    options.Progress = [&](TcxExportPhase APhase, int, int) {
      if (phases.empty() || phases.back() != APhase) phases.push_back(APhase);
    };
    TMenuExportOptions saved = SetMenuExportOptions(options);
    ui.QueueSave(dir.File(std::string("typed_") + c.Name));
    c.Command(form.Grid);
    SetMenuExportOptions(std::move(saved));
    const std::string written = dir.File(std::string("typed_") + c.Name + c.Extension);
    EXPECT_EQ(started, std::vector<std::string>{written}) << c.Name;
    EXPECT_FALSE(existedAtStart) << c.Name;
    EXPECT_TRUE(FileExists(written)) << c.Name;
    if (c.Command == GridExportDBF) {
      EXPECT_TRUE(phases.empty());
    } else {
      const std::vector<TcxExportPhase> all{TcxExportPhase::LayOut, TcxExportPhase::WriteCells,
                                            TcxExportPhase::Finish};
      EXPECT_EQ(phases, all) << c.Name;
    }
  }
  // Without a host's options nothing is told (the options were restored).
  EXPECT_FALSE(MenuExportOptions().Started);
  EXPECT_FALSE(MenuExportOptions().Progress);
}

TEST_F(GridExportsTest, ExcelStepOpensTheWrittenWorkbook) {
  ui.QueueSave(dir.File("report"));
  GridExportExcel(form.Grid);
  ASSERT_EQ(shell.Opened.size(), 1u);
  EXPECT_EQ(shell.Opened[0], dir.File("report.xls"));
  EXPECT_TRUE(FileExists(shell.Opened[0]));
  EXPECT_EQ(shell.PresenceTests, 1);
  EXPECT_EQ(ui.Questions().size(), 1u);  // no message

  // Not installed: the workbook stays, the message is shown, nothing opens.
  shell.Installed = false;
  ui.QueueSave(dir.File("second.xls"));
  GridExportExcel(form.Grid);
  EXPECT_TRUE(FileExists(dir.File("second.xls")));
  EXPECT_EQ(shell.Opened.size(), 1u);
  const TUIQuestion& message = ui.Questions().back();
  EXPECT_EQ(message.Kind, TUIQuestionKind::ShowMessage);
  EXPECT_EQ(message.Text, "本机没有安装Excel！");

  // A cancelled prompt reaches no Excel step.
  ui.QueueSaveCancel();
  GridExportExcel(form.Grid);
  EXPECT_EQ(shell.PresenceTests, 2);
}

TEST_F(GridExportsTest, WriterErrorsLeaveTheCommand) {
  for (const TCommandCase& c : kCommands) {
    ui.QueueSave(dir.File("missing-folder/out"));
    EXPECT_ANY_THROW(c.Command(form.Grid)) << c.Name;
  }
  EXPECT_TRUE(shell.Opened.empty());
}

TEST_F(GridExportsTest, MenuItemsRunTheRegisteredCommands) {
  TcxGridMenuCommands saved = GridMenuCommands();
  GridMenuCommands() = TcxGridMenuCommands{};
  RegisterGridMenuCommands();
  form.Grid->BuildExportMenu();
  TMenuItem* items = form.Grid->GridPopupMenu()->Items();
  // The five file exports, in menu order, each asks with its own filter.
  const int exportItems[] = {1, 2, 4, 5, 6};
  for (int index : exportItems) {
    ui.QueueSaveCancel();
    items->Items(index)->Click();
  }
  ASSERT_EQ(ui.Questions().size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ui.Questions()[i].Filter, kCommands[i].Filter);
  // The Word item asks for its ".doc" target; the database item opens its
  // dialog (a form, not a save dialog).
  ui.QueueSaveCancel();
  items->Items(3)->Click();
  ASSERT_EQ(ui.Questions().size(), 6u);
  EXPECT_EQ(ui.Questions()[5].Filter, "Word文件(*.doc)|*.doc");
  EXPECT_NE(GridMenuCommands().Access, nullptr);
  items->Items(8)->Click();
  EXPECT_TRUE(form.View->OptionsView.Footer);
  GridMenuCommands() = saved;
}

}  // namespace
}  // namespace kv
