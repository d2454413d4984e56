// A modal form on the screen of a full-screen terminal program: a box with
// the form's caption, one line per edit (its label and a field) and a line
// of buttons.  The focus walks the focusable controls in tab order.
#include <algorithm>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/TerminalUI.h"

namespace kv {

int TScreenUIService::ShowModal(TForm& AForm) {
  std::vector<TControl*> focusable = AForm.TabOrderList();
  std::vector<TEdit*> edits;
  std::vector<TButtonControl*> buttons;
  for (TControl* c : focusable) {
    if (auto* edit = dynamic_cast<TEdit*>(c)) edits.push_back(edit);
    if (auto* button = dynamic_cast<TButtonControl*>(c)) buttons.push_back(button);
  }
  int labelWidth = 0;
  for (TEdit* e : edits) labelWidth = std::max(labelWidth, TerminalTextWidth(FormEditLabel(AForm, *e)));
  int buttonsWidth = 0;
  for (TButtonControl* b : buttons) buttonsWidth += TerminalTextWidth(b->Caption) + 5;
  const int width = std::min(std::max({56, buttonsWidth + 4, TerminalTextWidth(AForm.Caption) + 8}), FScreen.Cols());
  const int fieldWidth = std::max(width - 6 - labelWidth, 8);
  const int height = static_cast<int>(edits.size()) * 2 + 5;
  const std::string hint = "Tab 下一项  Enter 确认  Esc 取消";

  size_t focus = 0;
  std::vector<TLineEditor> editors;
  for (TEdit* e : edits) editors.emplace_back(e->Text);
  AForm.ModalResult = mrNone;
  while (AForm.ModalResult == mrNone) {
    // The editors hold the texts while the form is shown; handlers read the
    // edits, so they are kept in step.
    for (size_t i = 0; i < edits.size(); ++i) edits[i]->Text = editors[i].Text();
    int top, left;
    DrawBox(width, height, AForm.Caption, top, left);
    FScreen.HideCursor();
    int cursorRow = -1, cursorCol = 0;
    for (size_t i = 0; i < edits.size(); ++i) {
      const int row = top + 2 + static_cast<int>(i) * 2;
      FScreen.Put(row, left + 2, TerminalTextPad(FormEditLabel(AForm, *edits[i]), labelWidth));
      int cursor = 0;
      const std::string shown = editors[i].Visible(fieldWidth, cursor);
      FScreen.Put(row, left + 3 + labelWidth, TerminalTextPad(shown, fieldWidth), TTerminalAttr::Reverse);
      if (!focusable.empty() && focusable[focus] == edits[i]) {
        cursorRow = row;
        cursorCol = left + 3 + labelWidth + cursor;
      }
    }
    int col = left + (width - buttonsWidth) / 2;
    for (TButtonControl* b : buttons) {
      const std::string label = "[ " + b->Caption + " ]";
      const bool focused = !focusable.empty() && focusable[focus] == b;
      FScreen.Put(top + height - 3, col, label, focused ? TTerminalAttr::Reverse : TTerminalAttr::Normal);
      col += TerminalTextWidth(label) + 1;
    }
    FScreen.Put(top + height - 2, left + 2, TerminalTextFit(hint, width - 4));
    if (cursorRow >= 0) FScreen.ShowCursor(cursorRow, cursorCol);
    FScreen.Flush();

    const int key = FScreen.ReadKey();
    if (key == tkEscape || key == tkEndOfInput) {
      AForm.Close();
      break;
    }
    if (focusable.empty()) continue;
    if (key == tkTab || key == tkDown) {
      focus = (focus + 1) % focusable.size();
    } else if (key == tkUp) {
      focus = (focus + focusable.size() - 1) % focusable.size();
    } else if (auto* button = dynamic_cast<TButtonControl*>(focusable[focus])) {
      if (key == tkEnter) {
        try {
          button->Click();
        } catch (const std::exception& e) {
          TForm::HandleException(e);
        }
        // A handler may have changed the texts (the file dialog's "##").
        for (size_t i = 0; i < edits.size(); ++i) editors[i].SetText(edits[i]->Text);
      }
    } else if (key == tkEnter) {
      focus = (focus + 1) % focusable.size();
    } else {
      auto at = std::find(edits.begin(), edits.end(), focusable[focus]);
      if (at != edits.end()) editors[static_cast<size_t>(at - edits.begin())].HandleKey(key);
    }
  }
  for (size_t i = 0; i < edits.size(); ++i) edits[i]->Text = editors[i].Text();
  FScreen.HideCursor();
  FScreen.Redraw();
  return AForm.ModalResult;
}

}  // namespace kv
