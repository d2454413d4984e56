// Generating the demo's style pictures.
#include "app/demo/DemoFormBitmaps.h"

#include "platform/graphics/Bitmap.h"
#include "platform/system/Streams.h"

namespace kv::app {

namespace {

// AFrom blended towards ATo by AStep / ASteps.
uint32_t Blend(uint32_t AFrom, uint32_t ATo, int AStep, int ASteps) {
  // Channel differences are taken as int, so a fall from A to B works as well as a rise. The
  // division truncates, so AStep 0 gives A and AStep == ASteps gives B exactly. ASteps must not be
  // 0. Example: red 0x1F to 0x9D at step 23 of 47 is 31 + 126 * 23 / 47 = 92.
  auto channel = [&](uint8_t A, uint8_t B) { return static_cast<uint8_t>(A + (B - A) * AStep / ASteps); };
  return RGB(channel(GetRValue(AFrom), GetRValue(ATo)), channel(GetGValue(AFrom), GetGValue(ATo)),
             channel(GetBValue(AFrom), GetBValue(ATo)));
}

std::string BmpBytes(const TBitmap& ABitmap) { return ABitmap.SaveToBytes(); }

}  // namespace

std::string DemoPanelBitmap() {
  TBitmap b(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // With 47 steps over rows 0 to 47, the top row is exactly the dark blue and the bottom row
      // exactly the light blue.
      uint32_t c = Blend(RGB(0x1F, 0x4E, 0x79), RGB(0x9D, 0xC3, 0xE6), y, 47);
      // Three pixels out of every 16 along each diagonal are lifted a quarter of the way to white.
      // Because 48 is a multiple of 16, the stripes meet across the tile's edges.
      if ((x + y) % 16 < 3) c = Blend(c, RGB(0xFF, 0xFF, 0xFF), 1, 4);
      b.SetPixel(x, y, c);
    }
  return BmpBytes(b);
}

std::string DemoHeaderBitmap() {
  TBitmap b(8, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 8; ++x) b.SetPixel(x, y, Blend(RGB(0xFF, 0xFF, 0xFF), RGB(0xBD, 0xD7, 0xEE), y, 23));
  return BmpBytes(b);
}

std::string DemoContentBitmap() {
  TBitmap b(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) b.SetPixel(x, y, (x / 8 + y / 8) % 2 ? RGB(0xF3, 0xF7, 0xFC) : RGB(0xFF, 0xFF, 0xFF));
  return BmpBytes(b);
}

void WriteDemoFormBitmaps(const std::string& ADir) {
  const struct {
    const char* Name;
    std::string (*Make)();
  } files[] = {{"panel.bmp", DemoPanelBitmap}, {"header.bmp", DemoHeaderBitmap}, {"content.bmp", DemoContentBitmap}};
  for (const auto& f : files) {
    const std::string bytes = f.Make();
    // ADir is joined to the name as it is. A file that fails stops the loop, and the files written
    // before it stay.
    TFileStream stream(ADir + f.Name, fmCreate);
    stream.WriteBuffer(bytes.data(), bytes.size());
  }
}

}  // namespace kv::app
