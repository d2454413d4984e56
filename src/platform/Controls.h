// Visual controls of the class library stand-in: a control's place and look
// (`TControl`), controls that paint themselves on a canvas
// (`TCustomControl`) and the panel (`TCustomPanel`, `TPanel`).
//
// There is no screen here: a control paints when someone asks it to paint
// onto a canvas (`PaintTo`), for example a painter that draws a whole form
// into one bitmap.  While it paints, the control's own `Canvas` draws on that
// target: logical (0, 0) is the control's top-left client pixel and nothing
// lands outside the control's client rectangle.  Controls have no parent
// windows of their own; whoever paints a form places them.
#pragma once

#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Components.h"
#include "platform/Fonts.h"
#include "platform/Types.h"

namespace kv {

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // The place in the parent's client area, in pixels.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(Left, Top, Width, Height); }
  // The client area in the control's own coordinates: (0, 0, width, height).
  virtual TRect ClientRect() const { return {0, 0, Width, Height}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }

  bool Visible = true;
  std::string Caption;
  TColor Color = clBtnFace;
  TFont Font;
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

}  // namespace kv
