// ncurses behind the terminal screen interface.
#include "app/CursesScreen.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace kv::app {

namespace {

// Whether the terminal description has the capability ACapability.
bool HasCapability(const char* ACapability) {
  // tigetstr answers a null pointer when the capability is absent or cancelled, and the pointer
  // value -1 when the name is not a string capability; both count as missing here.
  const char* value = tigetstr(const_cast<char*>(ACapability));
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

std::string TCursesScreen::Problem() {
  const char* term = std::getenv("TERM");
  const std::string name = term && *term ? term : "";
  if (name.empty()) return "TERM is not set; set it to your terminal's type (for example TERM=xterm-256color)";
  int error = 0;
  // setupterm loads the terminfo entry for the terminal on stdout without starting curses, so a
  // bad TERM can be reported instead of ending the process; an error of 0 means no entry was found
  // for the name.
  if (setupterm(const_cast<char*>(name.c_str()), STDOUT_FILENO, &error) != OK)
    return "the terminal type \"" + name + "\" (TERM) is unknown" +
           (error == 0 ? " here (no terminfo entry for it)" : "") +
           "; set TERM to your terminal's type (for example TERM=xterm-256color)";
  // The grid is drawn by moving the cursor about a cleared screen.
  const bool enough = HasCapability("cup") && HasCapability("clear");
  // The description loaded only for this check is freed here, on both the good and the bad path;
  // initscr in the constructor loads its own.
  del_curterm(cur_term);
  if (!enough)
    return "the terminal type \"" + name +
           "\" (TERM) cannot place the cursor, so the grid cannot be shown on it; use export to write a file";
  return std::string();
}

TCursesScreen::TCursesScreen() {
  // The locale is set before initscr so that curses reads and writes multibyte (UTF-8) text rather
  // than single bytes.
  std::setlocale(LC_ALL, "");
  initscr();
  // In raw mode, interrupt and suspend characters arrive as keys instead of signals; with nonl,
  // Enter arrives as '\r', which ReadKey maps to tkEnter.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // A lone Escape is reported after 25 ms instead of curses waiting longer for the rest of an
  // escape sequence.
  set_escdelay(25);
  curs_set(0);
}

TCursesScreen::~TCursesScreen() { endwin(); }

int TCursesScreen::Rows() const { return LINES; }
int TCursesScreen::Cols() const { return COLS; }

void TCursesScreen::Put(int ARow, int ACol, const std::string& AText, TTerminalAttr AAttr) {
  // A position off the screen draws nothing; otherwise the text is cut to the columns left of the
  // row, so it never wraps onto the next line.
  if (ARow < 0 || ARow >= LINES || ACol < 0 || ACol >= COLS) return;
  std::string text = TerminalTextFit(AText, COLS - ACol);
  int attr = AAttr == TTerminalAttr::Reverse ? A_REVERSE : AAttr == TTerminalAttr::Bold ? A_BOLD : A_NORMAL;
  attron(attr);
  mvaddstr(ARow, ACol, text.c_str());
  attroff(attr);
}

void TCursesScreen::ShowCursor(int ARow, int ACol) {
  move(ARow, ACol);
  curs_set(1);
}

void TCursesScreen::HideCursor() { curs_set(0); }

void TCursesScreen::Flush() { refresh(); }

void TCursesScreen::Clear() { erase(); }

void TCursesScreen::Redraw() {
  if (OnRedraw) OnRedraw();
}

int TCursesScreen::ReadKey() {
  wint_t ch = 0;
  // get_wch returns KEY_CODE_YES when ch holds a decoded function key, OK when it holds a
  // character, and ERR when no key could be read.
  int kind = get_wch(&ch);
  if (kind == ERR) return tkEndOfInput;
  if (kind == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP:
        return tkUp;
      case KEY_DOWN:
        return tkDown;
      case KEY_LEFT:
        return tkLeft;
      case KEY_RIGHT:
        return tkRight;
      case KEY_HOME:
        return tkHome;
      case KEY_END:
        return tkEnd;
      case KEY_PPAGE:
        return tkPageUp;
      case KEY_NPAGE:
        return tkPageDown;
      case KEY_BACKSPACE:
        return tkBackspace;
      case KEY_DC:
        return tkDelete;
      case KEY_ENTER:
        return tkEnter;
      case KEY_F(10):
        return tkF10;
      case KEY_BTAB:
        return tkBackTab;
      case KEY_RESIZE:
        return tkResize;
      default:
        // The menu key has no name of its own in curses; terminals send it
        // as the "menu" function key (F16 on some) or an unnamed code.
        if (ch == KEY_F(16)) return tkMenu;
        // Any other function key maps to 0, which callers pass over.
        return 0;
    }
  }
  switch (ch) {
    case '\r':
    case '\n':
      return tkEnter;
    case 27:
      return tkEscape;
    case '\t':
      return tkTab;
    case 127:
    // Terminals send either DEL (127) or Ctrl-H (8) for the backspace key.
    case 8:
      return tkBackspace;
    default:
      return static_cast<int>(ch);
  }
}

}  // namespace kv::app
