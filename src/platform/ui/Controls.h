// Forms and controls of the class library stand-in: a control's place,
// look and context menu (`TControl`), controls that paint themselves on a
// canvas (`TCustomControl`), the panel (`TCustomPanel`, `TPanel`), and forms
// with their standard controls.
//
// There is no screen here: a control paints when someone asks it to paint
// onto a canvas (`PaintTo`), for example a painter that draws a whole form
// into one bitmap.  While it paints, the control's own `Canvas` draws on that
// target: logical (0, 0) is the control's top-left client pixel and nothing
// lands outside the control's client rectangle.  Controls have no parent
// windows of their own; whoever paints a form places them.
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
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Components.h"
#include "platform/system/Types.h"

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

  // The place in the parent's client area, in pixels.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(Left, Top, Width, Height); }
  // The client area in the control's own coordinates: (0, 0, width, height).
  virtual TRect ClientRect() const { return {0, 0, Width, Height}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }

  std::string Caption;
  bool Visible = true;
  bool Enabled = true;
  TColor Color = clBtnFace;
  TFont Font;
  // Position in the order the Tab key visits controls; -1: never visited.
  int TabOrder = -1;

  // The form that owns the control; nullptr when its owner is no form.
  TForm* ParentForm() const;
  // Whether the user can type into the control (edits) or press it (buttons).
  virtual bool Focusable() const { return false; }

 private:
  TComponent* FPopupMenu = nullptr;
};

class TCustomControl : public TControl {
 public:
  explicit TCustomControl(TComponent* AOwner = nullptr);
  ~TCustomControl() override;

  // The control's canvas.  During PaintTo it draws on the target (see the
  // top of this file); at other times on an empty bitmap, so nothing shows.
  TCanvas& Canvas() { return *FCanvas; }

  // Paints the control: its client (0, 0) goes to (AX, AY) of ATarget's
  // logical coordinates, clipped to the client rectangle and to ATarget's
  // clip; runs Paint.  The canvas's font, brush and pen stay as Paint left
  // them.
  void PaintTo(TCanvas& ATarget, int AX, int AY);

 protected:
  // Draws the control on Canvas(); nothing by default.
  virtual void Paint() {}

 private:
  TBitmap FNoSurface;
  std::unique_ptr<TCanvas> FCanvas;
};

// The kinds of a panel's bevels.
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
// Vertical placement of a caption.
enum TVerticalAlignment : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

// Draws AWidth nested one-pixel frames just inside ARect: the left and top
// edges in ATopColor, the right and bottom ones in ABottomColor (which also
// takes the top-right and bottom-left corners); ARect shrinks by the frames
// drawn.  A width of 0 or less draws nothing.
void Frame3D(TCanvas& ACanvas, TRect& ARect, TColor ATopColor, TColor ABottomColor, int AWidth);

class TCustomPanel : public TCustomControl {
 public:
  // A panel of 185 x 41 pixels with a raised outer bevel of 1 pixel and a
  // centred caption.
  explicit TCustomPanel(TComponent* AOwner = nullptr);

  TBevelCut BevelOuter = bvRaised;
  TBevelCut BevelInner = bvNone;
  int BevelWidth = 1;
  // Pixels of the panel's colour between the outer and the inner bevel.
  int BorderWidth = 0;
  TAlignment Alignment = taCenter;
  TVerticalAlignment VerticalAlignment = taVerticalCenter;
  bool ShowCaption = true;

 protected:
  // The panel's look: the outer bevel (raised: light top-left, shadow
  // bottom-right; lowered: the other way round; none and space: no frame),
  // the border in the panel's colour, the inner bevel, then the rest filled
  // with the panel's colour and the caption drawn in the panel's font on
  // one line, placed by Alignment and VerticalAlignment, clipped to it.
  void Paint() override;
};

class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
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
