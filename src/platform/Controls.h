// Forms and standard controls of the class library stand-in.
//
// `TControl` is a component with a place on a form and a context menu:
// `PopupMenu` names any component (the class library types it as a
// component; users of it test its class) and forgets it when that component
// is freed.
//
// A `TForm` is a component that owns its controls, as a form made from its
// stored layout does: each control is created with the form as owner, gets
// its name, position and size in pixels, caption or text and tab order, and
// is found again by name (`FindComponent`).  Buttons run an `OnClick`
// handler.  `ShowModal` hands the form to the UI service (UIService.h), which
// lets the user work with the controls until the form's `ModalResult` is
// set: by `Close`, or by a button whose own `ModalResult` is not mrNone.
// How the controls look is the UI service's business; the form only keeps
// what a layout gives them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"

namespace kv {

class TForm;

// A control: a component with a place on a form and a context menu.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // The menu shown on a right click; nullptr when none.
  TComponent* PopupMenu() const { return FPopupMenu; }
  // Names AValue (nullptr: none) and asks to be told when it is freed.
  void SetPopupMenu(TComponent* AValue);
  void Notification(TComponent* AComponent) override;

  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Caption;
  bool Visible = true;
  bool Enabled = true;
  // Position in the order the Tab key visits controls; -1: never visited.
  int TabOrder = -1;

  // The form that owns the control; nullptr when its owner is no form.
  TForm* ParentForm() const;
  // Whether the user can type into the control (edits) or press it (buttons).
  virtual bool Focusable() const { return false; }

 private:
  TComponent* FPopupMenu = nullptr;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner) : TControl(AOwner) {}
};

// A one-line edit box; `Text` is what it holds.
class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* AOwner) : TControl(AOwner) {}
  std::string Text;
  bool Focusable() const override { return Visible && Enabled; }
};

// The base of the controls that are pressed.
class TButtonControl : public TControl {
 public:
  explicit TButtonControl(TComponent* AOwner) : TControl(AOwner) {}
  std::function<void()> OnClick;
  // What pressing the button does: runs OnClick; then, when the button has a
  // ModalResult of its own, sets the form's.  Errors of the handler pass on
  // to the caller (the UI service shows them, as the message loop does).
  virtual void Click();
  int ModalResult = 0;
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner) : TButtonControl(AOwner) {}
  bool Focusable() const override { return Visible && Enabled; }
};

// A flat button without a tab stop of its own (TabOrder stays -1).
class TSpeedButton : public TButtonControl {
 public:
  explicit TSpeedButton(TComponent* AOwner) : TButtonControl(AOwner) {}
  bool Focusable() const override { return Visible && Enabled; }
};

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  std::string Caption;
  int Left = 0, Top = 0;
  // Outer size in pixels.
  int Width = 0, Height = 0;
  TFont Font;
  TColor Color = clBtnFace;

  // Set while the form is shown modally; a value other than mrNone ends
  // ShowModal with it.
  int ModalResult = 0;

  // Shows the form modally through the application's UI service and returns
  // the modal result (mrCancel when the form was closed without one).
  int ShowModal();
  // Closes the form: a modal form ends with mrCancel unless a result is set.
  void Close();

  // The controls the form owns, in the order they were created.
  std::vector<TControl*> Controls() const;
  // The focusable controls in tab order (controls without a tab order come
  // last, in creation order).
  std::vector<TControl*> TabOrderList() const;
  // Reports an error of a handler the way the class library's message loop
  // does: the default error display (the form stays shown).
  static void HandleException(const std::exception& AError);
};

}  // namespace kv
