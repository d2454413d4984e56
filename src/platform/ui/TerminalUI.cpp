// The terminal UI service: prompts on the terminal, safe answers without one.
#include "platform/ui/TerminalUI.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Utf8.h"

namespace kv {

namespace {

// "\r\n" and lone "\r" become "\n", as a message box shows them as line breaks.
std::string TerminalText(const std::string& AText) {
  // Line breaks are normalised, so "a\r\nb\rc" becomes "a\nb\nc".
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '\r') {
      out.push_back('\n');
      // Skipping the '\n' that follows a '\r' keeps "\r\n" as one break instead of two.
      if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      out.push_back(AText[i]);
    }
  }
  return out;
}

struct TButton {
  int Id;
  const char* Word;     // typed answer (its first letter works too)
  const char* Chinese;  // the button's caption on a Chinese system, also an answer
};

// Each button carries its answer word and its Chinese caption. Within each set returned by
// ButtonsOf, the words start with different letters, so a single letter picks one button.
constexpr TButton kOk{IDOK, "ok", "确定"}, kCancel{IDCANCEL, "cancel", "取消"}, kAbort{IDABORT, "abort", "中止"},
    kRetry{IDRETRY, "retry", "重试"}, kIgnore{IDIGNORE, "ignore", "忽略"}, kYes{IDYES, "yes", "是"},
    kNo{IDNO, "no", "否"};

// The buttons of a message box, in their order on screen.
std::vector<TButton> ButtonsOf(int AFlags) {
  // Only the low four bits choose the button set. Higher flag bits, such as an icon, do not change
  // it, and any unlisted value gives OK alone.
  switch (AFlags & 0x0F) {
    case MB_OKCANCEL:
      return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
      return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL:
      return {kYes, kNo, kCancel};
    case MB_YESNO:
      return {kYes, kNo};
    case MB_RETRYCANCEL:
      return {kRetry, kCancel};
    default:
      return {kOk};
  }
}

// Gives the English word printed next to the default answer when there is no terminal; unknown ids
// print "?".
const char* WordOf(int AButton) {
  switch (AButton) {
    case IDOK:
      return "ok";
    case IDCANCEL:
      return "cancel";
    case IDABORT:
      return "abort";
    case IDRETRY:
      return "retry";
    case IDIGNORE:
      return "ignore";
    case IDYES:
      return "yes";
    case IDNO:
      return "no";
    default:
      return "?";
  }
}

}  // namespace

TTerminalUIService::TTerminalUIService() {
  // The terminal device is opened for reading and writing, so prompts still work when stdin and
  // stdout are redirected.
  FTty = std::fopen("/dev/tty", "r+");
  if (FTty) {
    FIn = FOut = FTty;
  } else {
    // Without the device, input is read from stdin only when stdin is a terminal, and prompts go
    // to stderr. A null FIn makes ReadLine fail at once.
    FIn = ::isatty(STDIN_FILENO) ? stdin : nullptr;
    FOut = stderr;
  }
}

TTerminalUIService::TTerminalUIService(std::FILE* AIn, std::FILE* AOut) : FIn(AIn), FOut(AOut) {}

TTerminalUIService::~TTerminalUIService() {
  // Only the opened terminal device is closed. Streams passed to the two-argument constructor stay
  // the caller's to close.
  if (FTty) std::fclose(FTty);
}

void TTerminalUIService::Write(const std::string& AText) {
  if (!FOut) return;
  std::fputs(AText.c_str(), FOut);
  // Flushing after every write makes a prompt appear before the following read blocks.
  std::fflush(FOut);
}

bool TTerminalUIService::ReadLine(std::string& ALine) {
  if (!FIn) return false;
  ALine.clear();
  int c;
  while ((c = std::fgetc(FIn)) != EOF && c != '\n') ALine.push_back(static_cast<char>(c));
  // End of input with nothing read returns false. A last line without a '\n' still counts: "abc"
  // followed by EOF returns "abc", and the next call returns false.
  if (c == EOF && ALine.empty()) return false;
  // A trailing '\r' from CRLF input is dropped, so "yes\r" matches "yes".
  if (!ALine.empty() && ALine.back() == '\r') ALine.pop_back();
  return true;
}

bool TTerminalUIService::FileDialog(const char* ADefaultTitle, const TSaveDialogRequest& ARequest,
                                    std::string& AFileName) {
  std::string title = ARequest.Title.empty() ? ADefaultTitle : ARequest.Title;
  std::string types = FilterDescription(ARequest.Filter);
  // For example: "Save as (types) [report.txt]: ", where the bracket shows the proposed name.
  std::string prompt = title + (types.empty() ? "" : " (" + types + ")") + " [" + ARequest.FileName + "]: ";
  if (!Interactive()) {
    Write(prompt + "cancelled (no terminal to answer)\n");
    return false;
  }
  Write(prompt);
  std::string line;
  if (!ReadLine(line)) {
    Write("\n");
    return false;
  }
  line = Trim(line);
  // An empty line accepts the proposed name. If that is empty too, the dialog counts as cancelled.
  std::string name = line.empty() ? ARequest.FileName : line;
  if (name.empty()) return false;
  // Relative names are joined to InitialDir, so "a.txt" with "/tmp" gives "/tmp/a.txt". Names
  // starting with '/' are kept as typed.
  if (name[0] != '/' && !ARequest.InitialDir.empty()) name = ARequest.InitialDir + "/" + name;
  AFileName = name;
  return true;
}

bool TTerminalUIService::SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return FileDialog("Save as", ARequest, AFileName);
}

bool TTerminalUIService::OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return FileDialog("Open", ARequest, AFileName);
}

int TTerminalUIService::MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) {
  std::vector<TButton> buttons = ButtonsOf(AFlags);
  std::string choices;
  std::string chinese;
  for (const TButton& b : buttons) {
    choices += std::string(choices.empty() ? "" : "/") + b.Word;
    chinese += std::string(chinese.empty() ? "" : "/") + b.Chinese;
  }
  // For MB_YESNO the choices read "yes/no, 是/否".
  choices += ", " + chinese;
  std::string head = (ACaption.empty() ? std::string() : "[" + ACaption + "]\n") + TerminalText(AText) + "\n";
  if (!Interactive()) {
    // Without a terminal, the default answer is printed next to the choices and returned without
    // waiting.
    Write(head + "(" + choices + ") " + WordOf(DefaultMessageBoxAnswer(AFlags)) + " (no terminal to answer)\n");
    return DefaultMessageBoxAnswer(AFlags);
  }
  Write(head);
  for (;;) {
    Write("(" + choices + ") ");
    std::string line;
    if (!ReadLine(line)) {
      Write("\n");
      // End of input gives the same default answer as having no terminal.
      return DefaultMessageBoxAnswer(AFlags);
    }
    // Lower-casing ASCII lets "YES" and "Y" match. Chinese answers are compared unchanged.
    std::string answer = LowerCaseAscii(Trim(line));
    // With a single button, a bare Enter accepts it. With several buttons, an empty line asks
    // again.
    if (buttons.size() == 1 && answer.empty()) return buttons[0].Id;
    // Matching accepts the word, the Chinese caption, or the word's first letter (so "n" answers
    // No). Any other answer repeats the choices and asks again.
    for (const TButton& b : buttons)
      if (!answer.empty() &&
          (answer == b.Word || answer == b.Chinese || (answer.size() == 1 && answer[0] == b.Word[0])))
        return b.Id;
  }
}

// A plain message is written and the call returns at once, without waiting for an answer.
void TTerminalUIService::ShowMessage(const std::string& AText) { Write(TerminalText(AText) + "\n"); }

}  // namespace kv

// ---------------------------------------------------------------------------
// Full-screen dialogs.

namespace kv {

namespace {

// Width counts columns per code point, so wide characters take their full width.
int Width(const std::u32string& AText) {
  int w = 0;
  for (char32_t c : AText) w += CodePointWidth(c);
  return w;
}

// The lines of a message text ("\r\n", "\r" and "\n" all break lines).
std::vector<std::string> MessageLines(const std::string& AText) {
  // Starting with one empty line means "" gives one empty line and "a\n" gives two lines, the
  // second empty.
  std::vector<std::string> lines(1);
  std::string text = TerminalText(AText);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  return lines;
}

// The letter in parentheses is the key that presses that button in ButtonBox; OK and Cancel have
// no letter.
const char* ButtonLabel(int AButton) {
  switch (AButton) {
    case IDOK:
      return "确定";
    case IDCANCEL:
      return "取消";
    case IDABORT:
      return "中止(A)";
    case IDRETRY:
      return "重试(R)";
    case IDIGNORE:
      return "忽略(I)";
    case IDYES:
      return "是(Y)";
    case IDNO:
      return "否(N)";
    default:
      return "?";
  }
}

// The answer of Esc: Cancel where there is one, else No, else the only
// (or first) button.
int EscapeAnswer(const std::vector<TButton>& AButtons) {
  // ButtonsOf always returns at least one button, so front() below always has an element.
  for (const TButton& b : AButtons)
    if (b.Id == IDCANCEL) return b.Id;
  for (const TButton& b : AButtons)
    if (b.Id == IDNO) return b.Id;
  return AButtons.front().Id;
}

}  // namespace

int TerminalTextWidth(const std::string& AUtf8) { return Width(Utf8Decode(AUtf8)); }

// Stops at the first character that would overflow, so a wide character at the edge is dropped.
// For example, "中文" at width 3 gives "中", which is 2 columns.
std::string TerminalTextFit(const std::string& AUtf8, int AWidth) {
  std::u32string text = Utf8Decode(AUtf8), out;
  int w = 0;
  for (char32_t c : text) {
    int cw = CodePointWidth(c);
    if (w + cw > AWidth) break;
    out.push_back(c);
    w += cw;
  }
  return Utf8Encode(out);
}

std::string TerminalTextPad(const std::string& AUtf8, int AWidth) {
  // A width of zero or less returns "" before the padding count could become negative.
  if (AWidth <= 0) return std::string();
  std::string fit = TerminalTextFit(AUtf8, AWidth);
  // The result is exactly AWidth columns: "中文" at width 3 gives "中" plus one space.
  return fit + std::string(static_cast<size_t>(AWidth - TerminalTextWidth(fit)), ' ');
}

std::string TerminalTextCut(const std::string& AUtf8, int AWidth) {
  if (AWidth <= 0) return std::string();
  // An overlong text keeps AWidth-1 columns and ends in "…", so "abcdef" at width 4 gives "abc…".
  if (TerminalTextWidth(AUtf8) <= AWidth) return AUtf8;
  return TerminalTextFit(AUtf8, AWidth - 1) + "…";
}

TLineEditor::TLineEditor(const std::string& AText) { SetText(AText); }

void TLineEditor::SetText(const std::string& AText) {
  FText = Utf8Decode(AText);
  // The cursor is placed at the end and the whole text is selected, so the first typed character
  // replaces the old text.
  FCursor = static_cast<int>(FText.size());
  SelectAll();
}

std::string TLineEditor::Text() const { return Utf8Encode(FText); }

bool TLineEditor::HandleKey(int AKey) {
  // While text is selected, the movement keys only drop the selection and jump to the start or
  // end, then return. So Left goes to column 0, not one step further.
  if (FSelected) {
    // The first key acts on the whole selected text.
    switch (AKey) {
      case tkLeft:
      case 2:  // Ctrl+B
      case tkHome:
      case 1:  // Ctrl+A
        FSelected = false;
        FCursor = 0;
        return true;
      case tkRight:
      case 6:  // Ctrl+F
      case tkEnd:
      case 5:  // Ctrl+E
        FSelected = false;
        FCursor = static_cast<int>(FText.size());
        return true;
      case tkBackspace:
      case 8:
      case 127:
      case tkDelete:
      case 4:   // Ctrl+D
      case 21:  // Ctrl+U
      case 11:  // Ctrl+K
        FSelected = false;
        FText.clear();
        FCursor = 0;
        return true;
      default:
        // A printable key clears the selected text and then falls through to be inserted below.
        // Any other unhandled key keeps the selection.
        if (AKey >= 0x20 && AKey < 0x110000 && AKey != 0x7F && !(AKey >= 0xD800 && AKey <= 0xDFFF)) {
          FSelected = false;
          FText.clear();
          FCursor = 0;
        }
        break;
    }
  }
  const int size = static_cast<int>(FText.size());
  switch (AKey) {
    case tkLeft:
    case 2:  // Ctrl+B
      if (FCursor > 0) --FCursor;
      return true;
    case tkRight:
    case 6:  // Ctrl+F
      if (FCursor < size) ++FCursor;
      return true;
    case tkHome:
    case 1:  // Ctrl+A
      FCursor = 0;
      return true;
    case tkEnd:
    case 5:  // Ctrl+E
      FCursor = size;
      return true;
    case tkBackspace:
    case 8:
    case 127:
      // For example, "abc" with the cursor at 3 becomes "ab" with the cursor at 2.
      if (FCursor > 0) FText.erase(static_cast<size_t>(--FCursor), 1);
      return true;
    case tkDelete:
    case 4:  // Ctrl+D
      if (FCursor < size) FText.erase(static_cast<size_t>(FCursor), 1);
      return true;
    case 21:  // Ctrl+U
      // Ctrl+U deletes everything before the cursor; Ctrl+K, below, deletes everything from the
      // cursor on.
      FText.erase(0, static_cast<size_t>(FCursor));
      FCursor = 0;
      return true;
    case 11:  // Ctrl+K
      FText.erase(static_cast<size_t>(FCursor));
      return true;
    default:
      break;
  }
  if (AKey >= 0x20 && AKey < 0x110000 && AKey != 0x7F && !(AKey >= 0xD800 && AKey <= 0xDFFF)) {
    FText.insert(FText.begin() + FCursor, static_cast<char32_t>(AKey));
    ++FCursor;
    return true;
  }
  // False is returned for keys the editor does not use, such as Enter, leaving them to the caller.
  return false;
}

std::string TLineEditor::Visible(int AWidth, int& ACursorColumn) const {
  // Scroll from the left so that the text before the cursor and the cursor
  // cell fit.
  size_t first = 0;
  std::u32string before = FText.substr(0, static_cast<size_t>(FCursor));
  while (first < before.size() && Width(before.substr(first)) + 1 > AWidth) ++first;
  ACursorColumn = Width(before.substr(first));
  std::u32string shown;
  int w = 0;
  for (size_t i = first; i < FText.size(); ++i) {
    int cw = CodePointWidth(FText[i]);
    if (w + cw > AWidth) break;
    shown.push_back(FText[i]);
    w += cw;
  }
  return Utf8Encode(shown);
}

bool TScreenUIService::DrawBox(int AWidth, int AHeight, const std::string& ATitle, int& ATop, int& ALeft) {
  // The box is clamped to the screen width. When the box does not fit, ATop and ALeft are left
  // unset, so callers draw only when this returns true.
  AWidth = std::min(AWidth, FScreen.Cols());
  if (AWidth < MinDialogCols || AHeight > FScreen.Rows() || FScreen.Rows() < MinDialogRows) {
    // No room for the box: say so on the first line, as far as it fits.
    FScreen.HideCursor();
    FScreen.Put(0, 0, TerminalTextPad(ScreenTooSmallMessage, FScreen.Cols()), TTerminalAttr::Reverse);
    return false;
  }
  // The box is centred: a 60×7 box on an 80×24 screen gets top 8 and left 10.
  ATop = std::max(0, (FScreen.Rows() - AHeight) / 2);
  ALeft = std::max(0, (FScreen.Cols() - AWidth) / 2);
  std::string horizontal;
  for (int i = 0; i < AWidth - 2; ++i) horizontal += "─";
  FScreen.Put(ATop, ALeft, "┌" + horizontal + "┐");
  for (int r = 1; r < AHeight - 1; ++r)
    FScreen.Put(ATop + r, ALeft, "│" + std::string(static_cast<size_t>(AWidth - 2), ' ') + "│");
  FScreen.Put(ATop + AHeight - 1, ALeft, "└" + horizontal + "┘");
  // The title is drawn over the top border from column 2, cut to AWidth-6 columns with a space on
  // each side.
  if (!ATitle.empty()) FScreen.Put(ATop, ALeft + 2, " " + TerminalTextFit(ATitle, AWidth - 6) + " ", TTerminalAttr::Bold);
  return true;
}

int TScreenUIService::DrawField(int ARow, int ACol, int AWidth, const TLineEditor& AEditor) {
  int cursor = 0;
  const std::string shown = AEditor.Visible(AWidth, cursor);
  // The whole field is drawn in reverse first. Selected text is then redrawn over it in normal
  // colours, so it stands out.
  FScreen.Put(ARow, ACol, TerminalTextPad(shown, AWidth), TTerminalAttr::Reverse);
  // A selected text stands out from the field in the other colours.
  if (AEditor.Selected()) FScreen.Put(ARow, ACol, TerminalTextFit(shown, AWidth), TTerminalAttr::Normal);
  // The returned cursor column is relative to ACol.
  return cursor;
}

bool TScreenUIService::SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return FileDialog(ARequest, "另存为", "Enter 保存  Esc 取消", AFileName);
}

bool TScreenUIService::OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return FileDialog(ARequest, "打开", "Enter 打开  Esc 取消", AFileName);
}

bool TScreenUIService::FileDialog(const TSaveDialogRequest& ARequest, const std::string& ATitle,
                                  const std::string& AHint, std::string& AFileName) {
  const std::string title = ARequest.Title.empty() ? ATitle : ARequest.Title;
  // The types label depends on ATitle (the built-in title), not on ARequest.Title, so a caller's
  // own title does not change it.
  const std::string types = (ATitle == "打开" ? "文件类型: " : "保存类型: ") + FilterDescription(ARequest.Filter);
  const std::string label = "文件名: ";
  const std::string& hint = AHint;
  const int fullWidth = std::max({TerminalTextWidth(types) + 4, 60, TerminalTextWidth(title) + 8});
  TLineEditor editor(ARequest.FileName);
  bool result = false;
  for (;;) {
    const int width = std::min(fullWidth, FScreen.Cols());
    // The field takes the box width minus the two borders, the margins and the label's columns.
    const int fieldWidth = width - 4 - TerminalTextWidth(label);
    int top, left;
    // The seven rows are: the top border, the types, a blank row, the name, a blank row, the hint
    // and the bottom border.
    const bool shown = DrawBox(width, 7, title, top, left);
    if (shown) {
      FScreen.Put(top + 1, left + 2, TerminalTextCut(types, width - 4));
      FScreen.Put(top + 3, left + 2, label);
      const int cursor = DrawField(top + 3, left + 2 + TerminalTextWidth(label), fieldWidth, editor);
      FScreen.Put(top + 5, left + 2, TerminalTextFit(hint, width - 4));
      FScreen.ShowCursor(top + 3, left + 2 + TerminalTextWidth(label) + cursor);
    }
    FScreen.Flush();
    int key = FScreen.ReadKey();
    // A cancel key leaves result false and AFileName untouched.
    if (IsCancelKey(key)) break;
    // Keys wait for the dialog while the screen is too small for it.
    if (key == tkResize || !shown) {
      FScreen.Redraw();
      continue;
    }
    if (key == tkEnter) {
      std::string name = Trim(editor.Text());
      // Enter on an empty or blank name does nothing and keeps the dialog open.
      if (name.empty()) continue;
      // Relative names get InitialDir joined as in the line-by-line terminal dialog.
      if (name[0] != '/' && !ARequest.InitialDir.empty()) name = ARequest.InitialDir + "/" + name;
      AFileName = name;
      result = true;
      break;
    }
    editor.HandleKey(key);
  }
  // The cursor is hidden and the screen redrawn however the dialog ends.
  FScreen.HideCursor();
  FScreen.Redraw();
  return result;
}

int TScreenUIService::ButtonBox(const std::string& AText, const std::string& ACaption, int AFlags) {
  std::vector<TButton> buttons = ButtonsOf(AFlags);
  std::vector<std::string> lines = MessageLines(AText);
  // The width is the largest of: the caption + 8, the longest line + 6, the buttons + 4, and 24.
  // For example, a 4-column caption, a 30-column line and OK/Cancel (2 × 9 = 18) give 36.
  int width = TerminalTextWidth(ACaption) + 8;
  for (const std::string& l : lines) width = std::max(width, TerminalTextWidth(l) + 6);
  int buttonsWidth = 0;
  for (const TButton& b : buttons) buttonsWidth += TerminalTextWidth(ButtonLabel(b.Id)) + 5;
  width = std::max({width, buttonsWidth + 4, 24});
  const int height = static_cast<int>(lines.size()) + 5;
  // The highlight starts on the first button, so an immediate Enter returns the first button.
  size_t chosen = 0;
  int answer = buttons.front().Id;
  FScreen.HideCursor();
  for (;;) {
    const int shownWidth = std::min(width, FScreen.Cols());
    int top, left;
    const bool shown = DrawBox(shownWidth, height, ACaption, top, left);
    if (shown) {
      for (size_t i = 0; i < lines.size(); ++i)
        FScreen.Put(top + 2 + static_cast<int>(i), left + 3, TerminalTextCut(lines[i], shownWidth - 6));
      int col = left + std::max(1, (shownWidth - buttonsWidth) / 2);
      for (size_t i = 0; i < buttons.size(); ++i) {
        std::string label = std::string("[ ") + ButtonLabel(buttons[i].Id) + " ]";
        FScreen.Put(top + height - 2, col, label, i == chosen ? TTerminalAttr::Reverse : TTerminalAttr::Normal);
        col += TerminalTextWidth(label) + 1;
      }
    }
    FScreen.Flush();
    int key = FScreen.ReadKey();
    if (IsCancelKey(key)) {
      // Esc answers Cancel, else No, else the first button.
      answer = EscapeAnswer(buttons);
      break;
    }
    if (key == tkResize || !shown) {
      FScreen.Redraw();
      continue;
    }
    // Enter or space presses the highlighted button.
    if (key == tkEnter || key == ' ') {
      answer = buttons[chosen].Id;
      break;
    }
    // Moving wraps around: with three buttons, Left from the first goes to the third.
    if (key == tkLeft) chosen = (chosen + buttons.size() - 1) % buttons.size();
    if (key == tkRight || key == tkTab) chosen = (chosen + 1) % buttons.size();
    if (key == tkBackTab) chosen = (chosen + buttons.size() - 1) % buttons.size();
    bool pressed = false;
    // ASCII capitals are folded to lower case, so 'Y' presses Yes. OK and Cancel are excluded, so
    // 'o' and 'c' press nothing.
    if (key > 0 && key < 0x80) {
      char letter = static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
      for (const TButton& b : buttons)
        if (b.Id != IDOK && b.Id != IDCANCEL && b.Word[0] == letter) {
          answer = b.Id;
          pressed = true;
        }
    }
    // A key that presses no button loops back and redraws the box with the new highlight.
    if (pressed) break;
  }
  FScreen.Redraw();
  return answer;
}

int TScreenUIService::MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) {
  return ButtonBox(AText, ACaption, AFlags);
}

// A plain message is a box with OK only and no caption, since DrawBox skips an empty title.
void TScreenUIService::ShowMessage(const std::string& AText) { ButtonBox(AText, std::string(), MB_OK); }

}  // namespace kv
