// The tiled-bitmap panel's bitmap and painting.
#include "library/KvPanel.h"

#include "platform/graphics/Canvas.h"

namespace kv {

TKvPanel::TKvPanel(TComponent* AOwner) : TPanel(AOwner), Bitmap(std::make_unique<TBitmap>()) {}

TKvPanel::~TKvPanel() { Bitmap.reset(); }

void TKvPanel::Paint() {
  TPanel::Paint();
  // Both sizes are tested first because the loop bounds below divide by them.
  if (!Bitmap || Bitmap->Height() == 0 || Bitmap->Width() == 0) return;
  const TRect rect = ClientRect();
  const int w = Bitmap->Width(), h = Bitmap->Height();
  HDC source = Bitmap->Canvas().Handle();
  HDC target = Canvas().Handle();
  // A client area 100 pixels wide with 30-pixel tiles gives i from 0 to 3: tiles at 0, 30, 60 and
  // 90, the last clipped to 10 pixels.
  for (int j = rect.Top / h; j <= rect.Bottom / h; ++j)
    for (int i = rect.Left / w; i <= rect.Right / w; ++i)
      BitBlt(target, i * w - rect.Left, j * h - rect.Top, w, h, source, 0, 0, SRCCOPY);
}

}  // namespace kv
