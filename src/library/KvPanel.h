// The tiled-bitmap panel: a panel that covers its client area with copies of
// a bitmap laid side by side.
//
// Host forms place it like an ordinary panel; the form styling walk
// (SetFormStyle) loads "panel.bmp" into the Bitmap of every panel of exactly
// this class.  The panel does not watch its Bitmap: a new picture shows at
// the next paint.
#pragma once

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"

namespace kv {

class TKvPanel : public TPanel {
 public:
  // An ordinary panel with an empty Bitmap.
  explicit TKvPanel(TComponent* AOwner = nullptr);
  // Frees Bitmap, then the panel.
  ~TKvPanel() override;

  // The tile, owned by the panel.  Anyone may load it, replace it or reset
  // it; an empty or missing bitmap leaves the panel's ordinary look.
  std::unique_ptr<TBitmap> Bitmap;

 protected:
  // The ordinary panel first (background, bevels, caption); then, when the
  // bitmap has a width and a height, for every tile row j from Top div H to
  // Bottom div H and tile column i from Left div W to Right div W of the
  // client rectangle (both ends included) one BitBlt (SRCCOPY) of the whole
  // W x H bitmap to (i * W - Left, j * H - Top), straight from the bitmap's
  // device context.  Tiles cover the caption and bevels; the last row and
  // column are clipped at the panel's edges (and lie wholly outside when the
  // size is a multiple of the tile's).
  void Paint() override;
};

}  // namespace kv
