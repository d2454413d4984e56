// The full-screen terminal dialogs: line editing, the save dialog, message
// boxes and their keys, drawn on a recording screen.
#include <gtest/gtest.h>

#include <deque>
#include <map>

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

  int Rows() const override { return 24; }
  int Cols() const override { return 80; }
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

}  // namespace
}  // namespace kv
