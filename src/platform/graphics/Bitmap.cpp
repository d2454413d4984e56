// BMP writing and reading for TBitmap.
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/graphics/Canvas.h"
#include "platform/system/Exceptions.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/Streams.h"

namespace kv {

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr int64_t kMaxPixels = int64_t{1} << 28;  // refuse absurd sizes before allocating
constexpr uint32_t kPixelsPerMeter96Dpi = 3780;

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// The bytes left in the stream after its position: what every size and
// offset a header gives is checked against before anything is allocated.
uint64_t Remaining(TStream& AStream) {
  return static_cast<uint64_t>(std::max<int64_t>(AStream.Size() - AStream.Position(), 0));
}

// The most pixels run-length data of ADataSize bytes can describe for rows
// AWidth pixels wide: each two-byte code covers at most a run of 255 pixels
// or the rest of a row.  (Delta codes may skip further, but encoders use
// them for holes, not for whole pictures.)  Small pictures are always
// allowed: the limit only keeps a few bytes from asking for gigabytes.
int64_t MaxRlePixels(uint64_t ADataSize, int64_t AWidth) {
  constexpr int64_t kAlwaysAllowed = int64_t{1} << 22;
  const int64_t codes = static_cast<int64_t>(std::min<uint64_t>(ADataSize, uint64_t{1} << 32)) / 2 + 1;
  return std::max(kAlwaysAllowed, codes * std::max<int64_t>(255, AWidth));
}

// Reads exactly ACount bytes or reports an invalid bitmap.
void ReadExact(TStream& AStream, void* ABuffer, size_t ACount) {
  if (ACount != 0 && AStream.Read(ABuffer, ACount) != ACount) InvalidBitmap();
}

// One colour channel described by a bit mask.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  explicit TChannel(uint32_t AMask) : Mask(AMask) {
    if (Mask == 0) return;
    Shift = std::countr_zero(Mask);
    Max = Mask >> Shift;
  }
  uint8_t Of(uint32_t APixel) const {
    if (Mask == 0) return 0;
    uint32_t v = (APixel & Mask) >> Shift;
    return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + Max / 2) / Max);
  }
};

// What the file header and the information header say.
struct TBmpHeader {
  uint32_t OffBits = 0;   // where the pixels begin, from the start of the file
  uint32_t InfoSize = 0;  // 12 for the core header, 40 and up for the others
  bool Core = false;
  int64_t Width = 0, Height = 0;  // Height made positive; TopDown tells the order
  bool TopDown = false;
  uint32_t BitCount = 0;
  uint32_t Compression = BI_RGB;
  uint32_t ColorsUsed = 0;
  uint32_t ImageSize = 0;  // bytes of RLE data
  uint8_t Info[124] = {};  // the information header as read
  uint32_t Consumed = 0;   // bytes read so far
};

// Reads the 14-byte file header and the information header, and checks the
// size against kMaxPixels before anything is allocated.
TBmpHeader ReadBmpHeader(TStream& AStream) {
  TBmpHeader h;
  uint8_t fileHeader[14];
  ReadExact(AStream, fileHeader, sizeof fileHeader);
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') InvalidBitmap();
  h.OffBits = GetU32(fileHeader + 10);

  ReadExact(AStream, h.Info, 4);
  h.InfoSize = GetU32(h.Info);
  if (h.InfoSize != 12 && h.InfoSize != 40 && h.InfoSize != 52 && h.InfoSize != 56 && h.InfoSize != 108 &&
      h.InfoSize != 124)
    InvalidBitmap();
  ReadExact(AStream, h.Info + 4, h.InfoSize - 4);
  h.Consumed = 14 + h.InfoSize;

  h.Core = h.InfoSize == 12;
  if (h.Core) {
    h.Width = GetU16(h.Info + 4);
    h.Height = GetU16(h.Info + 6);
    h.BitCount = GetU16(h.Info + 10);
  } else {
    h.Width = static_cast<int32_t>(GetU32(h.Info + 4));
    h.Height = static_cast<int32_t>(GetU32(h.Info + 8));
    h.BitCount = GetU16(h.Info + 14);
    h.Compression = GetU32(h.Info + 16);
    h.ImageSize = GetU32(h.Info + 20);
    h.ColorsUsed = GetU32(h.Info + 32);
  }
  h.TopDown = h.Height < 0;
  if (h.TopDown) h.Height = -h.Height;
  if (h.Width < 0 || h.Width * h.Height > kMaxPixels) InvalidBitmap();
  if (h.TopDown && (h.Compression == BI_RLE8 || h.Compression == BI_RLE4)) InvalidBitmap();
  return h;
}

// The red, green and blue masks of 16- and 32-bit pixels: the defaults of
// the bit count, or those the file gives (after a 40-byte header, as three
// or four extra fields).  Checks that the compression fits the bit count.
void ReadChannelMasks(TStream& AStream, const TBmpHeader& AHeader, uint32_t (&AMasks)[3], uint32_t& AConsumed) {
  AMasks[0] = AMasks[1] = AMasks[2] = 0;
  const uint32_t bitCount = AHeader.BitCount, compression = AHeader.Compression;
  if (bitCount == 16) {
    AMasks[0] = 0x7C00, AMasks[1] = 0x03E0, AMasks[2] = 0x001F;
  } else if (bitCount == 24 || bitCount == 32) {
    AMasks[0] = 0xFF0000, AMasks[1] = 0x00FF00, AMasks[2] = 0x0000FF;
  }
  if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
    if (bitCount != 16 && bitCount != 32) InvalidBitmap();
    if (AHeader.InfoSize == 40) {
      uint8_t m[12];
      ReadExact(AStream, m, sizeof m);
      AConsumed += 12;
      if (compression == BI_ALPHABITFIELDS) {
        uint8_t alpha[4];
        ReadExact(AStream, alpha, 4);
        AConsumed += 4;
      }
      for (int i = 0; i < 3; ++i) AMasks[i] = GetU32(m + 4 * i);
    } else {
      for (int i = 0; i < 3; ++i) AMasks[i] = GetU32(AHeader.Info + 40 + 4 * i);
    }
  } else if (compression == BI_RLE8) {
    if (bitCount != 8) InvalidBitmap();
  } else if (compression == BI_RLE4) {
    if (bitCount != 4) InvalidBitmap();
  } else if (compression != BI_RGB) {
    InvalidBitmap();
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    InvalidBitmap();
}

// The colour table of bitmaps of 8 bits per pixel or fewer, as many entries
// as the bit count can address (missing ones black); empty otherwise.
std::vector<uint32_t> ReadPalette(TStream& AStream, const TBmpHeader& AHeader, uint32_t& AConsumed) {
  std::vector<uint32_t> palette;
  if (AHeader.BitCount > 8) return palette;
  uint32_t count = AHeader.ColorsUsed ? AHeader.ColorsUsed : (1u << AHeader.BitCount);
  if (count > 256) InvalidBitmap();
  const uint32_t entry = AHeader.Core ? 3 : 4;
  // A palette shorter than its nominal size ends where the pixels begin.
  if (AHeader.OffBits > AConsumed && (AHeader.OffBits - AConsumed) / entry < count)
    count = (AHeader.OffBits - AConsumed) / entry;
  std::vector<uint8_t> raw(count * entry);
  ReadExact(AStream, raw.data(), raw.size());
  AConsumed += static_cast<uint32_t>(raw.size());
  palette.resize(1u << AHeader.BitCount, 0);
  for (uint32_t i = 0; i < count && i < palette.size(); ++i)
    palette[i] = RGB(raw[i * entry + 2], raw[i * entry + 1], raw[i * entry]);
  return palette;
}

// The decoded pixels, top row first, in device order; rows are given in file
// order.
struct TPixelTarget {
  explicit TPixelTarget(const TBmpHeader& AHeader)
      : Width(static_cast<int>(AHeader.Width)),
        Height(static_cast<int>(AHeader.Height)),
        TopDown(AHeader.TopDown),
        Pixels(static_cast<size_t>(AHeader.Width * AHeader.Height), 0) {}
  // Pixels outside the bitmap are dropped.
  void Put(int AX, int AFileRow, uint32_t AColor) {
    if (AX < 0 || AX >= Width || AFileRow < 0 || AFileRow >= Height) return;
    const int y = TopDown ? AFileRow : Height - 1 - AFileRow;
    Pixels[static_cast<size_t>(y) * Width + AX] = RGBToDevice(AColor);
  }
  int Width, Height;
  bool TopDown;
  std::vector<uint32_t> Pixels;
};

// Run-length encoded 8- or 4-bit pixels: runs, literal runs, deltas, end of
// line and end of bitmap.
void DecodeRle(const std::vector<uint8_t>& AData, bool AFour, const std::vector<uint32_t>& APalette,
               TPixelTarget& ATarget) {
  size_t i = 0;
  int x = 0, row = 0;
  while (i + 1 < AData.size() && row < ATarget.Height) {
    uint8_t n = AData[i], c = AData[i + 1];
    i += 2;
    if (n > 0) {  // a run of n pixels
      for (int k = 0; k < n; ++k) {
        uint8_t index = AFour ? ((k & 1) ? (c & 0x0F) : (c >> 4)) : c;
        ATarget.Put(x++, row, APalette[index]);
      }
    } else if (c == 0) {  // end of line
      x = 0, ++row;
    } else if (c == 1) {  // end of bitmap
      break;
    } else if (c == 2) {  // delta
      if (i + 1 >= AData.size()) InvalidBitmap();
      x += AData[i], row += AData[i + 1];
      i += 2;
    } else {  // c literal pixels, padded to a 16-bit boundary
      size_t bytes = AFour ? (c + 1) / 2 : c;
      if (i + bytes > AData.size()) InvalidBitmap();
      for (int k = 0; k < c; ++k) {
        uint8_t index = AFour ? ((k & 1) ? (AData[i + k / 2] & 0x0F) : (AData[i + k / 2] >> 4)) : AData[i + k];
        ATarget.Put(x++, row, APalette[index]);
      }
      i += bytes + (bytes & 1);
    }
  }
}

// Uncompressed rows of ARowSize bytes: palette indexes of 1, 4 or 8 bits, or
// 16-, 24- and 32-bit pixels through the channel masks.
void DecodeRows(const std::vector<uint8_t>& AData, uint64_t ARowSize, uint32_t ABitCount, const uint32_t (&AMasks)[3],
                const std::vector<uint32_t>& APalette, TPixelTarget& ATarget) {
  const TChannel r(AMasks[0]), g(AMasks[1]), b(AMasks[2]);
  for (int row = 0; row < ATarget.Height; ++row) {
    const uint8_t* p = AData.data() + ARowSize * row;
    for (int x = 0; x < ATarget.Width; ++x) {
      uint32_t color;
      switch (ABitCount) {
        case 1:
          color = APalette[(p[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          color = APalette[(x & 1) ? (p[x / 2] & 0x0F) : (p[x / 2] >> 4)];
          break;
        case 8:
          color = APalette[p[x]];
          break;
        case 16: {
          uint32_t v = GetU16(p + 2 * x);
          color = RGB(r.Of(v), g.Of(v), b.Of(v));
          break;
        }
        case 24:
          color = RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
          break;
        default: {
          uint32_t v = GetU32(p + 4 * x);
          color = RGB(r.Of(v), g.Of(v), b.Of(v));
          break;
        }
      }
      ATarget.Put(x, row, color);
    }
  }
}

}  // namespace

void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (static_cast<int64_t>(AWidth) * AHeight > kMaxPixels) throw EInvalidGraphic("Bitmap image is too large");
  FWidth = AWidth;
  FHeight = AHeight;
  FPixels.assign(static_cast<size_t>(FWidth) * FHeight, 0);
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

TBitmap::TBitmap(const TBitmap& ASource) : TGraphic(), FWidth(ASource.FWidth), FHeight(ASource.FHeight), FPixels(ASource.FPixels) {}

TBitmap& TBitmap::operator=(const TBitmap& ASource) {
  if (this != &ASource) {
    FWidth = ASource.FWidth;
    FHeight = ASource.FHeight;
    FPixels = ASource.FPixels;
  }
  return *this;
}

TBitmap::~TBitmap() = default;

uint32_t TBitmap::Pixel(int AX, int AY) const {
  if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) return 0;
  return DeviceToRGB(FPixels[static_cast<size_t>(AY) * FWidth + AX]);
}

void TBitmap::SetPixel(int AX, int AY, uint32_t ARGB) {
  if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) return;
  FPixels[static_cast<size_t>(AY) * FWidth + AX] = RGBToDevice(ARGB);
}

void TBitmap::Fill(uint32_t ARGB) { std::fill(FPixels.begin(), FPixels.end(), RGBToDevice(ARGB)); }

TCanvas& TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(*this);
  return *FCanvas;
}

// Writes BITMAPFILEHEADER, BITMAPINFOHEADER (24 bits, uncompressed, 96 dpi)
// and the rows from the bottom up, each padded to a multiple of 4 bytes.
void TBitmap::SaveToStream(TStream& AStream) const {
  const uint32_t rowSize = (static_cast<uint32_t>(FWidth) * 3 + 3) & ~3u;
  const uint32_t imageSize = rowSize * static_cast<uint32_t>(FHeight);
  std::string out;
  out.reserve(54 + imageSize);
  out += "BM";
  AppendU32(out, 54 + imageSize);  // bfSize
  AppendU32(out, 0);               // bfReserved1, bfReserved2
  AppendU32(out, 54);              // bfOffBits
  AppendU32(out, 40);              // biSize
  AppendU32(out, static_cast<uint32_t>(FWidth));
  AppendU32(out, static_cast<uint32_t>(FHeight));  // positive: bottom-up
  AppendU16(out, 1);                               // biPlanes
  AppendU16(out, 24);                              // biBitCount
  AppendU32(out, BI_RGB);
  AppendU32(out, imageSize);
  AppendU32(out, kPixelsPerMeter96Dpi);
  AppendU32(out, kPixelsPerMeter96Dpi);
  AppendU32(out, 0);  // biClrUsed
  AppendU32(out, 0);  // biClrImportant
  for (int y = FHeight - 1; y >= 0; --y) {
    const uint32_t* row = FPixels.data() + static_cast<size_t>(y) * FWidth;
    for (int x = 0; x < FWidth; ++x) {
      // Device order 0x00RRGGBB: blue in the low byte, as the file wants it first.
      out.push_back(static_cast<char>(row[x] & 0xFF));
      out.push_back(static_cast<char>((row[x] >> 8) & 0xFF));
      out.push_back(static_cast<char>((row[x] >> 16) & 0xFF));
    }
    out.append(rowSize - static_cast<uint32_t>(FWidth) * 3, '\0');
  }
  AStream.WriteBuffer(out.data(), out.size());
}

void TBitmap::LoadFromStream(TStream& AStream) {
  const TBmpHeader header = ReadBmpHeader(AStream);
  uint32_t consumed = header.Consumed;
  uint32_t masks[3];
  ReadChannelMasks(AStream, header, masks, consumed);
  const std::vector<uint32_t> palette = ReadPalette(AStream, header, consumed);

  // Skip to the pixel data.  The gap is passed over, never read into memory:
  // a hostile offset near 4 GiB must not cost more than the file holds.
  if (header.OffBits > consumed) {
    const uint64_t gap = header.OffBits - consumed;
    if (gap > Remaining(AStream)) InvalidBitmap();
    AStream.Seek(static_cast<int64_t>(gap), TSeekOrigin::soCurrent);
  } else if (header.OffBits != 0 && header.OffBits < consumed) {
    InvalidBitmap();
  }

  const uint64_t rowSize = ((static_cast<uint64_t>(header.Width) * header.BitCount + 31) / 32) * 4;
  const bool rle = header.Compression == BI_RLE8 || header.Compression == BI_RLE4;
  const uint64_t dataSize = rle ? header.ImageSize : rowSize * static_cast<uint64_t>(header.Height);
  if (dataSize > Remaining(AStream)) InvalidBitmap();
  if (rle && header.Width * header.Height > MaxRlePixels(header.ImageSize, header.Width)) InvalidBitmap();
  std::vector<uint8_t> data(static_cast<size_t>(dataSize));
  ReadExact(AStream, data.data(), data.size());

  TPixelTarget target(header);
  if (rle)
    DecodeRle(data, header.Compression == BI_RLE4, palette, target);
  else
    DecodeRows(data, rowSize, header.BitCount, masks, palette, target);

  FWidth = target.Width;
  FHeight = target.Height;
  FPixels = std::move(target.Pixels);
}

}  // namespace kv
