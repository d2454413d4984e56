// The terminal screen of the interactive grid, drawn with ncurses.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/TerminalUI.h"

namespace kv::app {

// Takes the terminal over for its lifetime (full screen, keys unbuffered and
// unechoed, the keypad's keys decoded) and gives it back when it is freed.
// Texts are UTF-8; the process's locale is set from the environment.
class TCursesScreen : public TTerminalScreen {
 public:
  TCursesScreen();
  ~TCursesScreen() override;
  TCursesScreen(const TCursesScreen&) = delete;
  TCursesScreen& operator=(const TCursesScreen&) = delete;

  // Why the terminal on stdout (its type from TERM) cannot show the screen:
  // TERM unset or unknown, or a terminal that cannot place the cursor
  // (TERM=dumb); empty when it can.  Asked before the screen is made, as
  // curses would otherwise end the process or draw nothing.
  static std::string Problem();

  int Rows() const override;
  int Cols() const override;
  void Put(int ARow, int ACol, const std::string& AText, TTerminalAttr AAttr = TTerminalAttr::Normal) override;
  void ShowCursor(int ARow, int ACol) override;
  void HideCursor() override;
  void Flush() override;
  int ReadKey() override;
  void Redraw() override;

  // Clears the whole screen (before a new picture is drawn).
  void Clear();
  // Draws the program's picture; Redraw calls it.
  std::function<void()> OnRedraw;
};

}  // namespace kv::app
