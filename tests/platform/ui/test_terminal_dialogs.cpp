// The full-screen terminal dialogs: line editing, the save dialog, message
// boxes and their keys, drawn on a recording screen.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/TerminalUI.h"

namespace kv {
namespace {

// A screen that keeps the last text put on each row and answers keys from
// a queue (the end of input when it runs out).
class TFakeScreen : public TTerminalScreen {
 public:
  std::deque<int> Keys;
  std::map<int, std::string> Rows_;
  int Redraws = 0;
  int Height = 24, Width = 80;

  int Rows() const override { return Height; }
  int Cols() const override { return Width; }
  void Put(int ARow, int, const std::string& AText, TTerminalAttr) override { Rows_[ARow] += AText; }
  void ShowCursor(int, int) override {}
  void HideCursor() override {}
  void Flush() override {}
  int ReadKey() override {
    if (Keys.empty()) return tkEndOfInput;
    int k = Keys.front();
    Keys.pop_front();
    return k;
  }
  void Redraw() override { ++Redraws; }
  bool Shows(const std::string& AText) const {
    for (const auto& [row, text] : Rows_)
      if (text.find(AText) != std::string::npos) return true;
    return false;
  }
  void Type(const std::string& AAscii) {
    for (char c : AAscii) Keys.push_back(c);
  }
};

TEST(TerminalText, WidthsCountWideCharactersTwice) {
  EXPECT_EQ(TerminalTextWidth("abc"), 3);
  EXPECT_EQ(TerminalTextWidth("合计"), 4);
  EXPECT_EQ(TerminalTextWidth("本机没有安装Excel！"), 12 + 5 + 2);
  EXPECT_EQ(TerminalTextFit("合计ab", 3), "合");  // a wide character never splits
  EXPECT_EQ(TerminalTextPad("合计", 5), "合计 ");
  EXPECT_EQ(TerminalTextPad("合计", 3), "合 ");
}

TEST(LineEditor, EditsAtTheCursor) {
  TLineEditor e("untitle");
  EXPECT_EQ(e.Cursor(), 7);
  e.HandleKey(21);  // Ctrl+U
  EXPECT_EQ(e.Text(), "");
  for (char c : std::string("report")) e.HandleKey(c);
  e.HandleKey(tkHome);
  e.HandleKey(tkDelete);
  e.HandleKey(U'报');
  EXPECT_EQ(e.Text(), "报eport");
  e.HandleKey(tkEnd);
  e.HandleKey(tkBackspace);
  e.HandleKey(tkLeft);
  e.HandleKey(11);  // Ctrl+K
  EXPECT_EQ(e.Text(), "报epo");
  EXPECT_FALSE(e.HandleKey(tkUp));
  // A long text scrolls so that the cursor stays inside the field.
  TLineEditor longer(std::string(30, 'x') + "end");
  int column = 0;
  std::string shown = longer.Visible(10, column);
  EXPECT_EQ(shown, "xxxxxxend");
  EXPECT_EQ(column, 9);
}

TEST(TerminalText, ACutTextEndsInAnEllipsis) {
  const struct {
    const char* Text;
    int Width;
    const char* Shown;
  } cases[] = {
      {"70000", 5, "70000"},     // fits: unchanged
      {"70000", 4, "700…"},      // one column for the mark
      {"客户70000", 8, "客户700…"},
      {"客户70000", 3, "客…"},   // a wide character never splits
      {"客户", 2, "…"},
      {"abc", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalTextCut(c.Text, c.Width), c.Shown) << c.Text << " in " << c.Width;
    EXPECT_LE(TerminalTextWidth(TerminalTextCut(c.Text, c.Width)), c.Width);
  }
}

TEST(LineEditor, TheProposedTextIsSelectedUntilTheFirstKey) {
  const struct {
    std::vector<int> Keys;
    const char* Text;
    int Cursor;
  } cases[] = {
      {{'/', 't', 'm', 'p'}, "/tmp", 4},       // the first character replaces the whole text
      {{U'报'}, "报", 1},
      {{tkHome, 'a'}, "auntitle", 1},          // Home keeps the text, the cursor before it
      {{tkLeft, 'a'}, "auntitle", 1},
      {{tkEnd, 's'}, "untitles", 8},           // End: after it
      {{tkRight, tkLeft, 'x'}, "untitlxe", 7},  // then the arrows edit as usual
      {{tkBackspace}, "", 0},                  // deleting takes the selection
      {{tkDelete, 'a'}, "a", 1},
      {{21}, "", 0},                           // Ctrl+U
  };
  for (const auto& c : cases) {
    TLineEditor e("untitle");
    EXPECT_TRUE(e.Selected());
    for (int key : c.Keys) e.HandleKey(key);
    EXPECT_EQ(e.Text(), c.Text);
    EXPECT_EQ(e.Cursor(), c.Cursor);
    EXPECT_FALSE(e.Selected());
  }
  // A key that does not edit keeps the selection; an empty text has none.
  TLineEditor e("untitle");
  EXPECT_FALSE(e.HandleKey(tkUp));
  EXPECT_TRUE(e.Selected());
  EXPECT_FALSE(TLineEditor("").Selected());
}

TEST(ScreenDialogs, SaveDialogShowsTheFilterAndTakesTheTypedName) {
  TFakeScreen screen;
  TScreenUIService ui(screen);
  screen.Keys.push_back(21);
  screen.Type("book");
  screen.Keys.push_back(tkEnter);
  std::string name;
  ASSERT_TRUE(ui.SaveDialog({"文本文件(*.xls)|*.xls", "untitle", "", ""}, name));
  EXPECT_EQ(name, "book");
  EXPECT_TRUE(screen.Shows("文本文件(*.xls)"));
  EXPECT_FALSE(screen.Shows("*.xls|"));
  EXPECT_EQ(screen.Redraws, 1);

  // Enter on a blank name does nothing; Esc cancels and keeps the name.
  screen.Keys = {21, tkEnter, tkEscape};
  name = "kept";
  EXPECT_FALSE(ui.SaveDialog({"DBF文件(*.dbf)|*.dbf", "untitle", "", ""}, name));
  EXPECT_EQ(name, "kept");
  // The end of input cancels too.
  EXPECT_FALSE(ui.SaveDialog({"", "untitle", "", ""}, name));
}

TEST(ScreenDialogs, MessageBoxButtonsAndKeys) {
  const struct {
    int Flags;
    std::deque<int> Keys;
    int Answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, {'y'}, IDYES},
      {MB_YESNO | MB_ICONQUESTION, {'N'}, IDNO},
      {MB_YESNO | MB_ICONQUESTION, {tkEnter}, IDYES},  // the first button is chosen
      {MB_YESNO | MB_ICONQUESTION, {tkRight, tkEnter}, IDNO},
      {MB_YESNO | MB_ICONQUESTION, {tkEscape}, IDNO},
      {MB_YESNOCANCEL, {tkEscape}, IDCANCEL},
      {MB_OKCANCEL, {tkLeft, tkEnter}, IDCANCEL},
      {MB_OK, {tkEscape}, IDOK},
      {MB_YESNO, {}, IDNO},  // the end of input
  };
  for (const auto& c : cases) {
    TFakeScreen screen;
    screen.Keys = c.Keys;
    TScreenUIService ui(screen);
    EXPECT_EQ(ui.MessageBox("  文件: a.txt 已经存在,\r是否替换原有文件? ", "提示信息", c.Flags), c.Answer);
    EXPECT_TRUE(screen.Shows("是否替换原有文件?"));
    EXPECT_TRUE(screen.Shows("提示信息"));
  }
  TFakeScreen screen;
  screen.Keys = {tkEnter};
  TScreenUIService ui(screen);
  ui.ShowMessage("本机没有安装Excel！");
  EXPECT_TRUE(screen.Shows("本机没有安装Excel！"));
  EXPECT_TRUE(screen.Shows("确定"));
  EXPECT_TRUE(screen.Keys.empty());
}

TEST(ScreenDialogs, ATypedNameReplacesTheProposedOne) {
  TFakeScreen screen;
  TScreenUIService ui(screen);
  screen.Type("/tmp/out/book");
  screen.Keys.push_back(tkEnter);
  std::string name;
  ASSERT_TRUE(ui.SaveDialog({"文本文件(*.xls)|*.xls", "untitle", "", ""}, name));
  EXPECT_EQ(name, "/tmp/out/book");
}

// A form as the database export dialog has it: two labelled edits, the
// "##" button beside the first, OK first in tab order, Cancel last.
class TTwoFieldForm : public TForm {
 public:
  TTwoFieldForm() {
    Caption = "导出数据为Access文件";
    // Controls belong to the form that owns them.
    auto add = [](TControl* AControl, const char* AName, int ALeft, int ATop, int ATabOrder) {
      AControl->Name = AName;
      AControl->SetBounds(ALeft, ATop, 100, 20);
      AControl->TabOrder = ATabOrder;
      return AControl;
    };
    auto* label1 = static_cast<TLabel*>(add(new TLabel(this), "Label1", 8, 27, -1));
    label1->Caption = "选择Access文件：";
    Path = static_cast<TEdit*>(add(new TEdit(this), "Edtpath", 107, 23, 1));
    Path->Text = "";
    Browse = static_cast<TSpeedButton*>(add(new TSpeedButton(this), "SpeedButton1", 392, 22, -1));
    Browse->Caption = "##";
    Browse->OnClick = [this] { Path->Text = "/chosen.db"; };
    auto* label2 = static_cast<TLabel*>(add(new TLabel(this), "Label2", 67, 56, -1));
    label2->Caption = "表名：";
    Table = static_cast<TEdit*>(add(new TEdit(this), "Edttable", 106, 56, 2));
    Ok = static_cast<TButton*>(add(new TButton(this), "BtnOK", 267, 97, 0));
    Ok->Caption = "确定";
    Ok->OnClick = [this] {
      ++OkPressed;
      ModalResult = mrOk;
    };
    Cancel = static_cast<TButton*>(add(new TButton(this), "Button1", 344, 97, 3));
    Cancel->Caption = "取消";
    Cancel->OnClick = [this] { Close(); };
  }
  TEdit* Path;
  TEdit* Table;
  TSpeedButton* Browse;
  TButton* Ok;
  TButton* Cancel;
  int OkPressed = 0;
};

TEST(ScreenForms, TheKeyboardReachesEveryControl) {
  const struct {
    const char* Name;
    std::vector<int> Keys;
    int Result;
    const char* Path;
    const char* Table;
  } cases[] = {
      // The focus starts in the first field; Tab goes on; Enter in a field
      // confirms the form.
      {"fields then Enter", {'/', 'a', '.', 'd', 'b', tkTab, 't', tkEnter}, mrOk, "/a.db", "t"},
      // Tab order after the fields: Cancel, the "##" button (it has no tab
      // order of its own), then OK, which comes first in the form's order.
      {"Tab to Cancel", {'x', tkTab, tkTab, tkEnter}, mrCancel, "x", ""},
      {"Tab to OK", {tkTab, tkTab, tkTab, tkTab, tkEnter}, mrOk, "", ""},
      {"Tab to ## and back", {tkTab, tkTab, tkTab, tkEnter, tkBackTab, tkBackTab, tkBackTab, tkEnter}, mrOk,
       "/chosen.db", ""},
      {"Shift+Tab from the first field", {tkBackTab, tkBackTab, ' ', tkEscape}, mrCancel, "/chosen.db", ""},
      {"Esc", {'x', tkEscape}, mrCancel, "x", ""},
      {"Ctrl+C", {'x', tkInterrupt}, mrCancel, "x", ""},
      {"end of keyboard", {}, mrCancel, "", ""},
  };
  for (const auto& c : cases) {
    TTwoFieldForm form;
    TFakeScreen screen;
    screen.Keys.assign(c.Keys.begin(), c.Keys.end());
    TScreenUIService ui(screen);
    EXPECT_EQ(ui.ShowModal(form), c.Result) << c.Name;
    EXPECT_EQ(form.Path->Text, c.Path) << c.Name;
    EXPECT_EQ(form.Table->Text, c.Table) << c.Name;
    EXPECT_TRUE(screen.Shows("[ 取消 ]")) << c.Name;
    EXPECT_TRUE(screen.Shows("[##]")) << c.Name;
  }
}

TEST(ScreenForms, AFieldsTextIsSelectedWhenTheFocusComesToIt) {
  TTwoFieldForm form;
  form.Path->Text = "/old.db";
  form.Table->Text = "orders";
  TFakeScreen screen;
  screen.Keys = {'/', 'n', '.', 'd', 'b', tkTab, 'x', tkEnter};
  TScreenUIService ui(screen);
  EXPECT_EQ(ui.ShowModal(form), mrOk);
  EXPECT_EQ(form.Path->Text, "/n.db");
  EXPECT_EQ(form.Table->Text, "x");
}

// Every dialog on screens from one cell up: none fails, a screen too small
// says so, and Esc, Ctrl+C and the end of the keyboard close the dialog.
TEST(ScreenDialogs, DialogsOnAnyScreenSizeCloseWithEscOrCtrlC) {
  const struct {
    int Rows, Cols;
    bool Fits;
  } sizes[] = {{1, 1, false},   {3, 10, false},  {24, 1, false}, {1, 80, false},  {24, 19, false},
               {4, 80, false},  {24, 20, true},  {7, 30, true},  {24, 80, true},  {200, 400, true}};
  for (const auto& size : sizes) {
    for (int key : {static_cast<int>(tkEscape), tkInterrupt, static_cast<int>(tkEndOfInput)}) {
      SCOPED_TRACE(std::to_string(size.Rows) + "x" + std::to_string(size.Cols) + " key " + std::to_string(key));
      auto screenOf = [&](TFakeScreen& AScreen) {
        AScreen.Height = size.Rows;
        AScreen.Width = size.Cols;
        if (key != tkEndOfInput) AScreen.Keys = {key};
      };
      TFakeScreen s1;
      screenOf(s1);
      TScreenUIService ui1(s1);
      std::string name = "kept";
      EXPECT_FALSE(ui1.SaveDialog({"文本文件(*.txt)|*.txt", "untitle", "", ""}, name));
      EXPECT_EQ(name, "kept");
      // The message as far as it fits on the first line.
      if (!size.Fits) {
        const std::string start = TerminalTextPad(ScreenTooSmallMessage, size.Cols);
        EXPECT_EQ(s1.Rows_[0].substr(0, start.size()), start);
      }
      EXPECT_EQ(s1.Shows("终端窗口太小"), !size.Fits && size.Cols >= 12);
      EXPECT_EQ(s1.Shows("文件名"), size.Fits);

      TFakeScreen s2;
      screenOf(s2);
      TScreenUIService ui2(s2);
      EXPECT_EQ(ui2.MessageBox("  文件: a.txt 已经存在,\r是否替换原有文件? ", "提示信息", MB_YESNO), IDNO);

      TFakeScreen s3;
      screenOf(s3);
      TScreenUIService ui3(s3);
      TTwoFieldForm form;
      EXPECT_EQ(ui3.ShowModal(form), mrCancel);
      EXPECT_EQ(form.OkPressed, 0);
    }
  }
}

TEST(ScreenDialogs, ATooSmallScreenShowsTheDialogOnceItGrows) {
  // Keys other than the cancelling ones wait for a bigger screen; after it
  // grew the dialog works as usual.  The screen grows when the resize key
  // is read.
  std::string name;
  class TGrowOnResize : public TFakeScreen {
   public:
    int ReadKey() override {
      int key = TFakeScreen::ReadKey();
      if (key == tkResize) {
        Height = 24;
        Width = 80;
      }
      return key;
    }
  } growing;
  growing.Height = 2;
  growing.Width = 10;
  growing.Keys = {'x', tkResize, 'y', tkEnter};
  TScreenUIService grown(growing);
  ASSERT_TRUE(grown.SaveDialog({"", "untitle", "", ""}, name));
  EXPECT_EQ(name, "y");
  EXPECT_TRUE(growing.Shows("终端窗口太"));
  EXPECT_TRUE(growing.Shows("文件名"));
}

}  // namespace
}  // namespace kv
