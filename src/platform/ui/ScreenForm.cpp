// A modal form on the screen of a full-screen terminal program: a box with
// the form's caption, one line per edit (its label, a field and the small
// buttons beside it) and a line of buttons.  The focus starts in the first
// field and walks every focusable control in tab order.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/TerminalUI.h"

namespace kv {

namespace {

// The most two controls' tops differ when they stand on one line.
constexpr int SameLinePixels = 10;

// The button Enter presses from a field: the one that closes the form with
// OK (its modal result, else its caption), else the first in tab order.
TButtonControl* OkButton(const std::vector<TButtonControl*>& AButtons) {
  for (TButtonControl* b : AButtons)
    if (b->ModalResult == mrOk || b->Caption == "确定" || b->Caption == "OK") return b;
  for (TButtonControl* b : AButtons)
    if (!dynamic_cast<TSpeedButton*>(b)) return b;
  return nullptr;
}

}  // namespace

int TScreenUIService::ShowModal(TForm& AForm) {
  std::vector<TControl*> focusable = AForm.TabOrderList();
  std::vector<TEdit*> edits;
  std::vector<TButtonControl*> buttons;
  for (TControl* c : focusable) {
    if (auto* edit = dynamic_cast<TEdit*>(c)) edits.push_back(edit);
    if (auto* button = dynamic_cast<TButtonControl*>(c)) buttons.push_back(button);
  }
  // Small buttons go beside the field on their line (the file dialog's "##"
  // beside the file name); the others form the line of buttons.
  std::vector<std::vector<TButtonControl*>> beside(edits.size());
  std::vector<TButtonControl*> lineButtons;
  for (TButtonControl* b : buttons) {
    size_t at = edits.size();
    if (dynamic_cast<TSpeedButton*>(b))
      for (size_t i = 0; i < edits.size() && at == edits.size(); ++i)
        if (std::abs(edits[i]->Top - b->Top) <= SameLinePixels) at = i;
    if (at < edits.size())
      beside[at].push_back(b);
    else
      lineButtons.push_back(b);
  }
  int labelWidth = 0;
  for (TEdit* e : edits) labelWidth = std::max(labelWidth, TerminalTextWidth(FormEditLabel(AForm, *e)));
  int besideWidth = 0;
  for (const auto& list : beside) {
    int w = 0;
    for (TButtonControl* b : list) w += TerminalTextWidth(b->Caption) + 3;
    besideWidth = std::max(besideWidth, w);
  }
  int buttonsWidth = 0;
  for (TButtonControl* b : lineButtons) buttonsWidth += TerminalTextWidth(b->Caption) + 5;
  const int fullWidth = std::max({56, buttonsWidth + 4, TerminalTextWidth(AForm.Caption) + 8});
  const int height = static_cast<int>(edits.size()) * 2 + 5;
  const std::string hint = "Tab 下一项  Enter 确认  Esc 取消";
  TButtonControl* okButton = OkButton(buttons);

  std::vector<TLineEditor> editors;
  for (TEdit* e : edits) editors.emplace_back(e->Text);
  // The focus starts in the first field, as a user fills the form in.
  size_t focus = 0;
  if (!edits.empty()) focus = static_cast<size_t>(std::find(focusable.begin(), focusable.end(), edits[0]) - focusable.begin());
  auto focusTo = [&](size_t ANext) {
    focus = ANext;
    // A field that gets the focus has its text selected.
    auto at = std::find(edits.begin(), edits.end(), focusable[focus]);
    if (at != edits.end()) editors[static_cast<size_t>(at - edits.begin())].SelectAll();
  };
  auto press = [&](TButtonControl* AButton) {
    try {
      AButton->Click();
    } catch (const std::exception& e) {
      TForm::HandleException(e);
    }
    // A handler may have changed the texts (the file dialog's "##").
    for (size_t i = 0; i < edits.size(); ++i)
      if (editors[i].Text() != edits[i]->Text) editors[i].SetText(edits[i]->Text);
  };

  AForm.ModalResult = mrNone;
  while (AForm.ModalResult == mrNone) {
    // The editors hold the texts while the form is shown; handlers read the
    // edits, so they are kept in step.
    for (size_t i = 0; i < edits.size(); ++i) edits[i]->Text = editors[i].Text();
    const int width = std::min(fullWidth, FScreen.Cols());
    int top, left;
    FScreen.HideCursor();
    const bool shown = DrawBox(width, height, AForm.Caption, top, left);
    if (shown) {
      const int fieldWidth = std::max(width - 6 - labelWidth - besideWidth, 4);
      int cursorRow = -1, cursorCol = 0;
      for (size_t i = 0; i < edits.size(); ++i) {
        const int row = top + 2 + static_cast<int>(i) * 2;
        FScreen.Put(row, left + 2, TerminalTextPad(FormEditLabel(AForm, *edits[i]), labelWidth));
        const bool focused = !focusable.empty() && focusable[focus] == edits[i];
        TLineEditor shown = editors[i];
        if (!focused) shown.HandleKey(tkHome);  // only the focused field shows a selection
        const int cursor = DrawField(row, left + 3 + labelWidth, fieldWidth, focused ? editors[i] : shown);
        if (focused) {
          cursorRow = row;
          cursorCol = left + 3 + labelWidth + cursor;
        }
        int col = left + 4 + labelWidth + fieldWidth;
        for (TButtonControl* b : beside[i]) {
          const std::string label = "[" + b->Caption + "]";
          FScreen.Put(row, col, label, focusable[focus] == b ? TTerminalAttr::Reverse : TTerminalAttr::Normal);
          col += TerminalTextWidth(label) + 1;
        }
      }
      int col = left + std::max(1, (width - buttonsWidth) / 2);
      for (TButtonControl* b : lineButtons) {
        const std::string label = "[ " + b->Caption + " ]";
        const bool focused = !focusable.empty() && focusable[focus] == b;
        FScreen.Put(top + height - 3, col, label, focused ? TTerminalAttr::Reverse : TTerminalAttr::Normal);
        col += TerminalTextWidth(label) + 1;
      }
      FScreen.Put(top + height - 2, left + 2, TerminalTextFit(hint, width - 4));
      if (cursorRow >= 0) FScreen.ShowCursor(cursorRow, cursorCol);
    }
    FScreen.Flush();

    const int key = FScreen.ReadKey();
    if (IsCancelKey(key)) {
      AForm.Close();
      break;
    }
    // Keys wait for the form while the screen is too small for it.
    if (key == tkResize || !shown) {
      FScreen.Redraw();
      continue;
    }
    if (focusable.empty()) continue;
    if (key == tkTab || key == tkDown) {
      focusTo((focus + 1) % focusable.size());
    } else if (key == tkUp || key == tkBackTab) {
      focusTo((focus + focusable.size() - 1) % focusable.size());
    } else if (auto* button = dynamic_cast<TButtonControl*>(focusable[focus])) {
      if (key == tkEnter || key == ' ') press(button);
    } else if (key == tkEnter) {
      // Enter in a field confirms the form, as its hint says.
      if (okButton) press(okButton);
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
