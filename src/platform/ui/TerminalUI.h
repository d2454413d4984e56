// The terminal UI service: save dialogs and message boxes as prompts.
//
// Prompts go to the controlling terminal (/dev/tty) and answers come from it;
// without one, stdin and stderr are used when stdin is a terminal.  When no
// terminal can be asked, the service is not interactive: a save dialog is
// cancelled and a message box gets `DefaultMessageBoxAnswer` (No to a yes/no
// question); the question and that answer are still written to stderr.
// The end of the input cancels like a non-interactive run.
//
// A full-screen program (the interactive grid) shows the same dialogs as
// boxes on its screen instead: `TScreenUIService` draws them through a
// `TTerminalScreen` (the program's drawing surface and keyboard) and edits
// the save dialog's file name with a `TLineEditor`.
// Modal forms are shown as text, their controls as lines (TerminalForm.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/UIService.h"

namespace kv {

class TTerminalUIService : public TUIService {
 public:
  TTerminalUIService();
  // Reads answers from AIn (nullptr: nobody answers) and writes prompts to
  // AOut; the streams stay the caller's.
  TTerminalUIService(std::FILE* AIn, std::FILE* AOut);
  ~TTerminalUIService() override;
  TTerminalUIService(const TTerminalUIService&) = delete;
  TTerminalUIService& operator=(const TTerminalUIService&) = delete;

  bool Interactive() const { return FIn != nullptr; }

  bool SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
  int MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) override;
  void ShowMessage(const std::string& AText) override;
  bool OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
  int ShowModal(TForm& AForm) override;

 private:
  bool FileDialog(const char* ADefaultTitle, const TSaveDialogRequest& ARequest, std::string& AFileName);
  // One line of input without its line break; false at the end of input.
  bool ReadLine(std::string& ALine);
  void Write(const std::string& AText);

  std::FILE* FIn = nullptr;
  std::FILE* FOut = nullptr;
  std::FILE* FTty = nullptr;  // opened here, closed by the destructor
};

// Keys of a full-screen terminal: a character is its Unicode code point
// (control characters included: Ctrl+A is 1); other keys have codes above
// the last code point.
enum TTerminalKey : int {
  tkEndOfInput = 0x110000,  // the keyboard is gone
  tkEnter,
  tkEscape,
  tkUp,
  tkDown,
  tkLeft,
  tkRight,
  tkHome,
  tkEnd,
  tkPageUp,
  tkPageDown,
  tkBackspace,
  tkDelete,
  tkTab,
  tkMenu,  // the menu key
  tkF10,
  tkResize,
  tkBackTab,  // Shift+Tab
};

// Ctrl+C: closes a dialog or menu as Esc does (the keyboard is raw, so it
// arrives as a key, not as a signal).
constexpr int tkInterrupt = 3;
// Whether AKey closes a dialog without an answer: Esc, Ctrl+C or the end of
// the keyboard.
inline bool IsCancelKey(int AKey) { return AKey == tkEscape || AKey == tkInterrupt || AKey == tkEndOfInput; }

// The least screen a dialog box is drawn on: smaller screens say that they
// are too small instead.
constexpr int MinDialogCols = 20;
constexpr int MinDialogRows = 5;
// What a screen too small for a dialog says.
constexpr const char* ScreenTooSmallMessage = "终端窗口太小，无法显示对话框 (Esc 取消)";

// How a text is drawn.
enum class TTerminalAttr { Normal, Reverse, Bold };

// The drawing surface and keyboard of a full-screen terminal program.
class TTerminalScreen {
 public:
  virtual ~TTerminalScreen() = default;
  virtual int Rows() const = 0;
  virtual int Cols() const = 0;
  // Draws AText (UTF-8, one line) from ARow, ACol; what passes the right
  // edge is cut off.
  virtual void Put(int ARow, int ACol, const std::string& AText, TTerminalAttr AAttr = TTerminalAttr::Normal) = 0;
  // Places the text cursor and shows it; HideCursor hides it.
  virtual void ShowCursor(int ARow, int ACol) = 0;
  virtual void HideCursor() = 0;
  // Makes what was drawn visible.
  virtual void Flush() = 0;
  // The next key (blocks).
  virtual int ReadKey() = 0;
  // Draws the program's own picture again (after a dialog closed).
  virtual void Redraw() = 0;
};

// The number of terminal columns AUtf8 takes: East Asian wide and full-width
// characters take two, combining marks none, others one.
int TerminalTextWidth(const std::string& AUtf8);
// The longest start of AUtf8 that takes at most AWidth columns.
std::string TerminalTextFit(const std::string& AUtf8, int AWidth);
// AUtf8 cut or padded with blanks to exactly AWidth columns (a wide
// character that does not fit becomes a blank).
std::string TerminalTextPad(const std::string& AUtf8, int AWidth);
// AUtf8 when it fits in AWidth columns, else its longest start that fits in
// AWidth - 1 columns followed by "…", so that a cut text shows that it is cut.
std::string TerminalTextCut(const std::string& AUtf8, int AWidth);

// A one-line text editor: characters are inserted at the cursor; Left,
// Right, Home (Ctrl+A), End (Ctrl+E), Backspace, Delete (Ctrl+D), Ctrl+U
// (delete to the start) and Ctrl+K (delete to the end) edit as usual.
// As a desktop edit box that gets the focus, the editor starts with its
// whole text selected: a typed character replaces it, Backspace, Delete,
// Ctrl+U and Ctrl+K delete it, Left and Home put the cursor before it,
// Right and End after it (and the selection is gone).
class TLineEditor {
 public:
  explicit TLineEditor(const std::string& AText = std::string());
  // Applies a key; false when the key is not an editing key.
  bool HandleKey(int AKey);
  std::string Text() const;
  // Replaces the text; the cursor goes to its end and all of it is selected.
  void SetText(const std::string& AText);
  // Selects the whole text (as when the field gets the focus).
  void SelectAll() { FSelected = !FText.empty(); }
  // Whether the whole text is selected.
  bool Selected() const { return FSelected; }
  // The cursor's position in characters.
  int Cursor() const { return FCursor; }
  // The text to show in a field AWidth columns wide, scrolled so that the
  // cursor is inside, and the cursor's column in it.
  std::string Visible(int AWidth, int& ACursorColumn) const;

 private:
  std::u32string FText;
  int FCursor = 0;
  bool FSelected = false;
};

// The UI service of a full-screen terminal program: dialogs as boxes in the
// middle of its screen.  A save dialog shows the filter's display texts and
// a file name field (the proposed name, selected, edited with TLineEditor;
// Enter confirms a name that is not blank, Esc cancels).  A message box shows
// its caption, text and buttons (是(Y), 否(N), 确定, 取消, ...: Left/Right/Tab
// choose, Enter presses, a button's letter presses it); Esc gives Cancel
// where there is such a button, else No, else the only button.  Ctrl+C and
// the end of the keyboard cancel like Esc.  A screen too small for a dialog
// says so (as far as it fits) until it grows or a key cancels the dialog.
// After a dialog the screen is redrawn.
class TScreenUIService : public TUIService {
 public:
  explicit TScreenUIService(TTerminalScreen& AScreen) : FScreen(AScreen) {}

  bool SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
  bool OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
  // A box with the form's edits as fields (label and text) and its buttons:
  // the focus starts in the first field, Tab, Up and Down move between all
  // of them (Shift+Tab back), Enter presses the focused button or, from a
  // field, the form's OK button ("确定"), Esc and Ctrl+C close the form
  // (ScreenForm.cpp).
  int ShowModal(TForm& AForm) override;
  int MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) override;
  void ShowMessage(const std::string& AText) override;

 private:
  // The save and open dialogs: a file name field under the filter's types.
  bool FileDialog(const TSaveDialogRequest& ARequest, const std::string& ATitle, const std::string& AHint,
                  std::string& AFileName);
  // Draws a framed box of AWidth x AHeight in the middle of the screen with
  // ATitle in its top edge; gives its top-left corner.  False (and the box
  // is not drawn) when the screen is smaller than the box: the screen then
  // says that it is too small.
  bool DrawBox(int AWidth, int AHeight, const std::string& ATitle, int& ATop, int& ALeft);
  // Shows a field's text at ARow, ACol in AWidth columns (selected text in
  // the other colours) and gives the cursor's column.
  int DrawField(int ARow, int ACol, int AWidth, const TLineEditor& AEditor);
  // A box with AText's lines and buttons; the button pressed.
  int ButtonBox(const std::string& AText, const std::string& ACaption, int AFlags);

  TTerminalScreen& FScreen;
};

class TEdit;
// The caption of the label left of AEdit on its line of the form (the edit's
// name when there is none).
std::string FormEditLabel(const TForm& AForm, const TEdit& AEdit);

}  // namespace kv
