// Controls and forms: placing, the context menu, painting onto a target
// canvas, the panel's look; modal showing, closing, tab order, clicks.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/Forms.h"

namespace kv {

// The owner decides the form; a control owned by any other kind of component yields nullptr.
TForm* TControl::ParentForm() const { return dynamic_cast<TForm*>(Owner()); }

void TControl::SetPopupMenu(TComponent* AValue) {
  // Setting the same menu again returns early, so no second free notification is requested.
  if (AValue == FPopupMenu) return;
  // An owned menu still tells its owner when it is freed, link or not.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = AValue;
  if (AValue) FreeNotification(AValue);
}

void TControl::Notification(TComponent* AComponent) {
  TComponent::Notification(AComponent);
  // Clears the link when the named menu is freed, so PopupMenu never hands out a freed component.
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TButtonControl::Click() {
  // OnClick runs first; if it throws, the form's ModalResult is left untouched.
  if (OnClick) OnClick();
  if (ModalResult != mrNone)
    if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
}

int TForm::ShowModal() {
  // Cleared first so a result left from an earlier showing cannot end this one at once.
  ModalResult = mrNone;
  int result = Application->UIService().ShowModal(*this);
  if (result == mrNone) result = mrCancel;
  ModalResult = result;
  return result;
}

void TForm::Close() {
  // A result already set, for example by a button, is kept.
  if (ModalResult == mrNone) ModalResult = mrCancel;
}

std::vector<TControl*> TForm::Controls() const {
  std::vector<TControl*> controls;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* control = dynamic_cast<TControl*>(Components(i))) controls.push_back(control);
  return controls;
}

std::vector<TControl*> TForm::TabOrderList() const {
  std::vector<TControl*> list;
  for (TControl* c : Controls())
    if (c->Focusable()) list.push_back(c);
  // Negative tab orders sort after all others and stable_sort keeps creation order among equals:
  // tab orders 2, -1, 0, -1 give 0, 2, then both -1 controls as created.
  std::stable_sort(list.begin(), list.end(), [](const TControl* A, const TControl* B) {
    if ((A->TabOrder < 0) != (B->TabOrder < 0)) return B->TabOrder < 0;
    return A->TabOrder < B->TabOrder;
  });
  return list;
}

void TForm::HandleException(const std::exception& AError) { Application->ShowException(AError); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Left = ALeft;
  Top = ATop;
  // Negative sizes become 0; positions are kept as given.
  Width = std::max(AWidth, 0);
  Height = std::max(AHeight, 0);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>(FNoSurface)) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintTo(TCanvas& ATarget, int AX, int AY) {
  // The target's logical origin on its bitmap, added to AX and AY below.
  const TPoint origin = ATarget.Handle()->Origin;
  // The client rectangle, cut to the target's clip (both in the control's
  // coordinates).
  TRect clip = ClientRect();
  // The target clip moved into control coordinates: with AX 10, AY 0 and a target clip of (0, 0,
  // 50, 50) it becomes (-10, 0, 40, 50), and against a 100 x 20 client the clip is (0, 0, 40, 20).
  const TRect target = ATarget.ClipRect().Offset(-AX, -AY);
  clip = {std::max(clip.Left, target.Left), std::max(clip.Top, target.Top), std::min(clip.Right, target.Right),
          std::min(clip.Bottom, target.Bottom)};
  // Nothing of the control is visible, so Paint is not run.
  if (clip.IsEmpty()) return;
  // Back to the empty bitmap afterwards, also when Paint raises.
  struct TRestore {
    TCanvas& Canvas;
    TBitmap& Empty;
    ~TRestore() { Canvas.SetTarget(Empty, {}, std::nullopt); }
  } restore{*FCanvas, FNoSurface};
  FCanvas->SetTarget(ATarget.Bitmap(), {origin.X + AX, origin.Y + AY}, clip);
  Paint();
}

void Frame3D(TCanvas& ACanvas, TRect& ARect, TColor ATopColor, TColor ABottomColor, int AWidth) {
  ACanvas.Pen.Width = 1;
  ACanvas.Pen.Style = psSolid;
  // The frames run along the last column and row inside the rectangle.
  --ARect.Bottom;
  --ARect.Right;
  while (AWidth-- > 0) {
    ACanvas.Pen.Color = ATopColor;
    ACanvas.Polyline({{ARect.Left, ARect.Bottom}, {ARect.Left, ARect.Top}, {ARect.Right, ARect.Top}});
    ACanvas.Pen.Color = ABottomColor;
    // The bottom line runs on to Left - 1 so the bottom-left corner is drawn in ABottomColor.
    ACanvas.Polyline({{ARect.Right, ARect.Top}, {ARect.Right, ARect.Bottom}, {ARect.Left - 1, ARect.Bottom}});
    ARect = {ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
  }
  // Undoes the decrement; a 185 x 41 rectangle with one frame ends as (1, 1, 184, 40).
  ++ARect.Bottom;
  ++ARect.Right;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  Width = 185;
  Height = 41;
}

namespace {

void BevelColors(TBevelCut ABevel, TColor& ATop, TColor& ABottom) {
  ATop = ABevel == bvLowered ? clBtnShadow : clBtnHighlight;
  ABottom = ABevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

void TCustomPanel::Paint() {
  TCanvas& canvas = Canvas();
  TRect rect = ClientRect();
  TColor top, bottom;
  // bvNone and bvSpace draw no outer frame; each drawn frame shrinks rect for the next step.
  if (BevelOuter == bvLowered || BevelOuter == bvRaised) {
    BevelColors(BevelOuter, top, bottom);
    Frame3D(canvas, rect, top, bottom, BevelWidth);
  }
  // A BorderWidth of 0 draws nothing here and leaves rect as it is.
  Frame3D(canvas, rect, Color, Color, BorderWidth);
  if (BevelInner == bvLowered || BevelInner == bvRaised) {
    BevelColors(BevelInner, top, bottom);
    Frame3D(canvas, rect, top, bottom, BevelWidth);
  }
  canvas.Brush.Color = Color;
  canvas.Brush.Style = bsSolid;
  // The fill is drawn even when no caption follows.
  canvas.FillRect(rect);
  if (!ShowCaption || Caption.empty()) return;
  // A clear brush keeps the fill behind the caption's glyphs.
  canvas.Brush.Style = bsClear;
  canvas.Font = Font;
  TTextFormat format = Alignment == taRightJustify ? tfRight : Alignment == taCenter ? tfCenter : tfLeft;
  format |= VerticalAlignment == taAlignBottom      ? tfBottom
            : VerticalAlignment == taVerticalCenter ? tfVerticalCenter
                                                    : tfTop;
  canvas.TextRect(rect, Caption, format);
}

}  // namespace kv
