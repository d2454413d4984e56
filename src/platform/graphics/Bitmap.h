// Device-independent bitmaps: `TBitmap`, a picture of RGB pixels that saves
// itself as a Windows BMP file and loads BMP files.
//
// Pixels are held as RGB values (red in the low byte, as TColor).  Saving
// writes an uncompressed 24-bit BMP (BITMAPFILEHEADER + BITMAPINFOHEADER,
// rows bottom-up, each padded to 4 bytes).  Loading accepts the BMP forms that
// picture files commonly use: the core (OS/2) header and the info headers of
// 40, 52, 56, 108 and 124 bytes; 1, 4 and 8 bits with a palette, 16, 24 and
// 32 bits, uncompressed or with bit-field masks, rows bottom-up or top-down.
// Anything else, or data that is cut short, raises EInvalidGraphic.
//
// In memory the pixels are kept in device order, 32 bits each as 0x00RRGGBB
// (blue in the low byte), rows from the top, no padding: the layout the 2D
// library draws into, so a bitmap's canvas (Canvas.h) paints on these very
// pixels.  `Pixel`/`SetPixel` speak RGB values (red in the low byte) as
// everywhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace kv {

class TCanvas;

// An RGB value (red in the low byte) in device order (blue in the low byte),
// and back: the same swap of the red and blue bytes.
constexpr uint32_t RGBToDevice(uint32_t ARGB) {
  return ((ARGB & 0xFF) << 16) | (ARGB & 0xFF00) | ((ARGB >> 16) & 0xFF);
}
constexpr uint32_t DeviceToRGB(uint32_t APixel) { return RGBToDevice(APixel & 0xFFFFFF); }

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  // Copies the picture (not the canvas: the copy makes its own).
  TBitmap(const TBitmap& ASource);
  TBitmap& operator=(const TBitmap& ASource);
  ~TBitmap() override;

  std::string DefaultExtension() const override { return "bmp"; }
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SaveToStream(TStream& AStream) const override;
  void LoadFromStream(TStream& AStream) override;

  // New size; every pixel becomes black.  Negative sizes count as 0.
  void SetSize(int AWidth, int AHeight);
  // Pixel access, (0, 0) being the top-left pixel.  Outside the bitmap
  // reading gives 0 and writing is ignored, as a device context clips.
  uint32_t Pixel(int AX, int AY) const;
  void SetPixel(int AX, int AY, uint32_t ARGB);
  // Fills the whole bitmap with one colour.
  void Fill(uint32_t ARGB);

  // The bitmap's canvas (made on first use, kept with the bitmap): drawing
  // on it changes these pixels; its device context (`Canvas().Handle()`) is
  // what BitBlt copies from and to.  The canvas follows size changes.
  TCanvas& Canvas();

  // The pixels in device order (see above), Width() per row; for the canvas
  // and for code that converts whole pictures.  Empty for an empty bitmap.
  uint32_t* DeviceBits() { return FPixels.data(); }
  const uint32_t* DeviceBits() const { return FPixels.data(); }

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint32_t> FPixels;  // row by row from the top, 0x00RRGGBB
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace kv
