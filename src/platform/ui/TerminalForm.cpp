// Modal forms on the terminal: the form drawn as text, worked line by line.
//
// The form is drawn from its layout: controls whose tops lie close together
// share a line, placed from left to right at about one column per six pixels
// (the width of a half-width character of the forms' 12-pixel font).  Labels
// show their caption, edits their text in brackets, buttons their caption
// in brackets.  Below, one line says what can be typed:
//   a number      edits that field (numbered in tab order; the line typed
//                 replaces its text, an empty line keeps it);
//   a caption     presses that button ("确定" and "取消" also answer to "ok"
//                 and "cancel", any button to its name).
// An error of a button's handler is shown as the class library's default
// error display shows it, and the form stays; the end of the input closes
// the form like its close box.  Without a terminal the form is drawn and
// closed at once.
#include <algorithm>
#include <exception>

#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TerminalUI.h"

namespace kv {

namespace {

// Pixels per terminal column and the most a line's controls' tops may differ.
constexpr int PixelsPerColumn = 6;
constexpr int RowTolerance = 10;

// Terminal columns of a UTF-8 text: two for East Asian wide characters.
int DisplayWidth(const std::string& AText) { return Utf8Width(AText); }

// How a control shows on its line.
std::string ControlText(const TControl& AControl) {
  if (const auto* edit = dynamic_cast<const TEdit*>(&AControl)) {
    std::string text = "[" + edit->Text;
    int inner = std::max(1, AControl.Width / PixelsPerColumn - 2);
    for (int w = DisplayWidth(edit->Text); w < inner; ++w) text.push_back(' ');
    return text + "]";
  }
  if (dynamic_cast<const TButtonControl*>(&AControl)) return "[" + AControl.Caption + "]";
  return AControl.Caption;
}

// The visible controls grouped into lines, top to bottom, each left to right.
std::vector<std::vector<TControl*>> Lines(const TForm& AForm) {
  std::vector<TControl*> controls;
  for (TControl* c : AForm.Controls())
    if (c->Visible) controls.push_back(c);
  std::stable_sort(controls.begin(), controls.end(),
                   [](const TControl* A, const TControl* B) { return A->Top < B->Top; });
  std::vector<std::vector<TControl*>> lines;
  int lineTop = 0;
  for (TControl* c : controls) {
    if (lines.empty() || c->Top > lineTop + RowTolerance) {
      lines.emplace_back();
      lineTop = c->Top;
    }
    lines.back().push_back(c);
  }
  for (auto& line : lines)
    std::stable_sort(line.begin(), line.end(), [](const TControl* A, const TControl* B) { return A->Left < B->Left; });
  return lines;
}

// The label an edit goes with: the nearest label to its left on its line.
std::string EditLabelOf(const TForm& AForm, const TEdit& AEdit) {
  for (const auto& line : Lines(AForm)) {
    if (std::find(line.begin(), line.end(), &AEdit) == line.end()) continue;
    const TControl* found = nullptr;
    for (const TControl* c : line)
      if (dynamic_cast<const TLabel*>(c) && c->Left < AEdit.Left) found = c;
    if (found) return found->Caption;
  }
  return AEdit.Name;
}

std::string DrawForm(const TForm& AForm, const std::vector<TEdit*>& AEdits) {
  std::string out = "== " + AForm.Caption + " ==\n";
  for (const auto& line : Lines(AForm)) {
    std::string text;
    int column = 0;
    for (const TControl* c : line) {
      int at = c->Left / PixelsPerColumn;
      if (column > 0 && at <= column) at = column + 1;
      for (; column < at; ++column) text.push_back(' ');
      std::string shown = ControlText(*c);
      auto edit = std::find(AEdits.begin(), AEdits.end(), c);
      if (edit != AEdits.end()) shown = std::to_string(edit - AEdits.begin() + 1) + shown;
      text += shown;
      column += DisplayWidth(shown);
    }
    out += text + "\n";
  }
  return out;
}

// The button a typed word presses, or nullptr.
TButtonControl* ButtonFor(const std::vector<TButtonControl*>& AButtons, const std::string& AWord) {
  std::string word = LowerCaseAscii(AWord);
  for (TButtonControl* b : AButtons)
    if (b->Caption == AWord || LowerCaseAscii(b->Name) == word ||
        (word == "ok" && (b->Caption == "确定" || SameTextAscii(b->Caption, "OK"))) ||
        (word == "cancel" && (b->Caption == "取消" || SameTextAscii(b->Caption, "Cancel"))))
      return b;
  return nullptr;
}

}  // namespace

std::string FormEditLabel(const TForm& AForm, const TEdit& AEdit) { return EditLabelOf(AForm, AEdit); }

int TTerminalUIService::ShowModal(TForm& AForm) {
  std::vector<TEdit*> edits;
  std::vector<TButtonControl*> buttons;
  for (TControl* c : AForm.TabOrderList()) {
    if (auto* edit = dynamic_cast<TEdit*>(c)) edits.push_back(edit);
    if (auto* button = dynamic_cast<TButtonControl*>(c)) buttons.push_back(button);
  }
  std::string help;
  if (!edits.empty()) {
    help += edits.size() == 1 ? "1" : "1-" + std::to_string(edits.size());
    help += ": edit a field";
  }
  if (!buttons.empty()) {
    help += std::string(help.empty() ? "" : "; ") + "press:";
    for (TButtonControl* b : buttons) {
      help += " " + b->Caption;
      if (b->Caption == "确定") help += " (ok)";
      if (b->Caption == "取消") help += " (cancel)";
    }
  }

  if (!Interactive()) {
    Write(DrawForm(AForm, edits) + "cancelled (no terminal to answer)\n");
    AForm.Close();
    return AForm.ModalResult;
  }
  bool draw = true;
  while (AForm.ModalResult == mrNone) {
    if (draw) Write(DrawForm(AForm, edits) + help + "\n");
    draw = true;
    Write("> ");
    std::string line;
    if (!ReadLine(line)) {
      Write("\n");
      AForm.Close();
      break;
    }
    std::string command = Trim(line);
    int64_t number = 0;
    if (command.empty()) {
      draw = false;
    } else if (TryStrToInt64(command, number) && number >= 1 && number <= static_cast<int64_t>(edits.size())) {
      TEdit* edit = edits[static_cast<size_t>(number - 1)];
      Write(EditLabelOf(AForm, *edit) + " [" + edit->Text + "]: ");
      std::string text;
      if (!ReadLine(text)) {
        Write("\n");
        AForm.Close();
        break;
      }
      if (!text.empty()) edit->Text = text;
    } else if (TButtonControl* button = ButtonFor(buttons, command)) {
      try {
        button->Click();
      } catch (const std::exception& e) {
        TForm::HandleException(e);
      }
    } else {
      Write("unknown: " + command + " (" + help + ")\n");
      draw = false;
    }
  }
  return AForm.ModalResult;
}

}  // namespace kv
