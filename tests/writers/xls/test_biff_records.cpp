// Palette allocation, style records, record lists and the cell table: the
// bytes of each record kind.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Streams.h"
#include "writers/xls/BiffRecords.h"
#include "writers/xls/CellTable.h"
#include "writers/xls/Palette.h"

namespace kv::xls {
namespace {

// Copies a built record's byte vector into a string so it can be compared byte for byte with the
// string literals below.
std::string Bytes(const std::vector<uint8_t>& AData) { return std::string(AData.begin(), AData.end()); }

template <typename F>
std::string Capture(F AWrite) {
  // The sink gets a 64-byte buffer, so the larger records below pass through several flushes. The
  // inner scope destroys the sink before m.Data() is read, so the buffered bytes have reached the
  // stream by then.
  TMemoryStream m;
  {
    TcxXLSByteSink sink(m, 64);
    AWrite(sink);
  }
  return m.Data();
}

// Swaps the first and third bytes, e.g. Rgb(0x993366) = 0x663399. A grey such as 0xF0F0F0 is
// unchanged.
constexpr uint32_t Rgb(uint32_t AHex) { return (AHex >> 16 & 0xFF) | (AHex & 0xFF00) | (AHex & 0xFF) << 16; }
// White is the same under Rgb, so it needs no conversion.
constexpr uint32_t WindowColor = 0xFFFFFF;

TEST(Palette, FixedAnswers) {
  TcxXLSPalette p(Rgb(0xF0F0F0));
  // Colour 0 as a font colour, the window colour as a fill and colour 0 as a border give the fixed
  // answers 0x7FFF and 64 without taking a slot.
  EXPECT_EQ(p.PaletteIndexOf(0, TcxXLSColorUse::Font), 0x7FFF);
  EXPECT_EQ(p.PaletteIndexOf(Rgb(0xF0F0F0), TcxXLSColorUse::Fill), 64);
  EXPECT_EQ(p.PaletteIndexOf(0, TcxXLSColorUse::Border), 64);
  EXPECT_EQ(p.PaletteNext(), 55);  // nothing taken
  // The window colour is an ordinary colour for text and borders.
  EXPECT_EQ(p.PaletteIndexOf(Rgb(0xF0F0F0), TcxXLSColorUse::Font), 63);
  // Black fill is a real colour (found at slot 0, moved to the top).
  EXPECT_EQ(p.PaletteIndexOf(0, TcxXLSColorUse::Fill), 62);
  // Returned indexes are slot + 8: index 62 is slot 54, which now holds black.
  EXPECT_EQ(p.ColorAt(54), 0u);
}

TEST(Palette, ColoursGatherAtTheTop) {
  TcxXLSPalette p(WindowColor);
  // A new colour takes the highest free slot, 55, which is index 63. The next new colour gets slot
  // 54 (index 62).
  EXPECT_EQ(p.PaletteIndexOf(0x123456, TcxXLSColorUse::Font), 63);
  EXPECT_EQ(p.PaletteIndexOf(0x654321, TcxXLSColorUse::Fill), 62);
  EXPECT_EQ(p.PaletteIndexOf(0x123456, TcxXLSColorUse::Border), 63);  // taken earlier
  // White sits at slot 1: it moves to slot 53 and slot 53's colour to slot 1.
  uint32_t was53 = p.ColorAt(53);
  // Slot 53 starts with a colour from the initial table. The swap below moves it to slot 1, the
  // slot white vacates.
  EXPECT_EQ(was53, Rgb(0x993366));
  EXPECT_EQ(p.PaletteIndexOf(Rgb(0xFFFFFF), TcxXLSColorUse::Font), 61);
  EXPECT_EQ(p.ColorAt(53), Rgb(0xFFFFFF));
  EXPECT_EQ(p.ColorAt(1), was53);
  EXPECT_EQ(p.PaletteIndexOf(Rgb(0xFFFFFF), TcxXLSColorUse::Border), 61);
  EXPECT_EQ(p.PaletteIndexOf(Rgb(0xFFFFFF), TcxXLSColorUse::Fill), 64);  // the window colour
  // A colour already at the highest free slot stays there.
  uint32_t at52 = p.ColorAt(52);
  EXPECT_EQ(p.PaletteIndexOf(at52, TcxXLSColorUse::Font), 60);
  EXPECT_EQ(p.ColorAt(52), at52);
  EXPECT_EQ(p.PaletteNext(), 51);
}

TEST(Palette, FullTableFallsBackToAutomatic) {
  TcxXLSPalette p(WindowColor);
  // Fifty-six distinct fill colours take slots 55 down to 0 (indexes 63 down to 8), leaving
  // PaletteNext at -1.
  for (uint32_t i = 0; i < 56; ++i) EXPECT_EQ(p.PaletteIndexOf(0x010000 + i, TcxXLSColorUse::Fill), 63 - i);
  EXPECT_EQ(p.PaletteNext(), -1);
  // With no free slot, an unknown colour falls back to 0x7FFF for fonts and 64 for fills and
  // borders.
  EXPECT_EQ(p.PaletteIndexOf(0x020000, TcxXLSColorUse::Font), 0x7FFF);
  EXPECT_EQ(p.PaletteIndexOf(0x020000, TcxXLSColorUse::Fill), 64);
  EXPECT_EQ(p.PaletteIndexOf(0x020000, TcxXLSColorUse::Border), 64);
  // A colour that already holds a slot is still found: 0x010005 was the sixth colour added, so it
  // has index 63 - 5 = 58.
  EXPECT_EQ(p.PaletteIndexOf(0x010005, TcxXLSColorUse::Border), 58);
}

TEST(Palette, Record) {
  TcxXLSPalette p(WindowColor);
  p.PaletteIndexOf(0x123456, TcxXLSColorUse::Font);
  std::string b = Capture([&](TcxXLSByteSink& s) { p.WriteTo(s); });
  // 4 header bytes + a 2-byte count + 56 colours × 4 bytes = 230.
  ASSERT_EQ(b.size(), 230u);
  EXPECT_EQ(b.substr(0, 6), std::string("\x92\x00\xE2\x00\x38\x00", 6));
  EXPECT_EQ(b.substr(6, 12), std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00\xFF\x00\x00\x00", 12));  // black, white, red
  // The colour passed in is written as its value's little-endian bytes. It is not run through Rgb.
  EXPECT_EQ(b.substr(6 + 4 * 55, 4), std::string("\x56\x34\x12\x00", 4));                           // slot 55
}

TEST(BiffRecords, FontRecord) {
  TcxXLSFontFields f;
  // A height of 9 × 20 = 180 is the first field, 0xB4.
  f.Height = 9 * 20;
  f.Bold = f.Italic = f.Underline = f.StrikeOut = true;
  f.ColorIndex = 63;
  f.Charset = 134;
  f.Name = u"宋体";
  // The fixed part is 16 bytes, and the two UTF-16 characters add 4, for 20 bytes. Bold shows as
  // weight 0x02BC, underline as byte 10 = 1, and charset 134 as 0x86.
  EXPECT_EQ(Bytes(BuildFontRecord(f)),
            std::string("\xB4\x00\x0A\x00\x3F\x00\xBC\x02\x00\x00\x01\x00\x86\x00\x02\x01\x8B\x5B\x53\x4F", 20));
  f.Bold = f.Italic = f.Underline = f.StrikeOut = false;
  f.Name = u"Arial";
  std::string plain = Bytes(BuildFontRecord(f));
  // Clearing the flags zeroes the option word, sets the weight to 0x0190 and the underline byte to
  // 0.
  EXPECT_EQ(plain.substr(2, 2), std::string("\x00\x00", 2));
  EXPECT_EQ(plain.substr(6, 2), std::string("\x90\x01", 2));
  EXPECT_EQ(plain[10], 0);
  // 16 fixed bytes + 5 UTF-16 characters × 2 = 26.
  EXPECT_EQ(plain.size(), 26u);
}

TEST(BiffRecords, XFRecord) {
  TcxXLSXFFields x;
  x.Font = 6;
  x.Format = 22;
  x.AlignText = 2;
  x.Merged = true;
  x.Left = {1, 63};
  x.Right = {2, 62};
  x.Top = {5, 61};
  x.Bottom = {1, 8};
  x.FillPattern = 1;
  x.FillForeground = 60;
  // The four line styles take 4 bits each in the order left, right, top, bottom. The left and
  // right colours follow at bits 16 and 23.
  uint32_t lines = 1 | 2 << 4 | 5 << 8 | 1 << 12 | 63u << 16 | 62u << 23;
  // The top colour sits in the low 7 bits, the bottom colour at bit 7 and the fill pattern at bit
  // 26.
  uint32_t colors = 61 | 8 << 7 | 1u << 26;
  std::string want("\x06\x00\x16\x00\x01\x00\x0B\x00\x20\xFC", 10);
  for (int i = 0; i < 4; ++i) want.push_back(static_cast<char>(lines >> (8 * i)));
  for (int i = 0; i < 4; ++i) want.push_back(static_cast<char>(colors >> (8 * i)));
  // 60 | 65 << 7 = 0x3C | 0x2080 = 0x20BC.
  want += std::string("\xBC\x20", 2);  // foreground 60, background 65
  EXPECT_EQ(Bytes(BuildXFRecord(x)), want);
  // Left-aligned, not merged, no borders or fill.
  std::string plain = Bytes(BuildXFRecord(TcxXLSXFFields{}));
  // Against the default record, Merged turns byte 8 from 0x00 to 0x20, and AlignText 2 turns byte
  // 6 from 0x09 to 0x0B.
  EXPECT_EQ(plain.substr(6, 4), std::string("\x09\x00\x00\xFC", 4));
  // With no fill the colour word is 64 | 65 << 7 = 0x20C0.
  EXPECT_EQ(plain.substr(10), std::string("\0\0\0\0\0\0\0\0\xC0\x20", 10));
}

TEST(BiffRecords, BorderWidths) {
  EXPECT_EQ(BorderLineStyle(0), 0);
  EXPECT_EQ(BorderLineStyle(1), 1);
  EXPECT_EQ(BorderLineStyle(2), 2);
  // Widths 0 to 2 map to themselves. Any width of 3 or more maps to style 5.
  EXPECT_EQ(BorderLineStyle(3), 5);
  EXPECT_EQ(BorderLineStyle(4), 5);
}

TEST(BiffRecords, RecordsListDeduplicatesByHashThenBytes) {
  TcxXLSRecordsList list(cxBiffXF);
  const uint8_t a[2] = {0x01, 0x00}, b[2] = {0x00, 0x20}, c[3] = {0x01, 0x00, 0x00};
  EXPECT_EQ(list.AddOrFind(a, 2), 0);
  EXPECT_EQ(list.AddOrFind(b, 2), 1);  // same hash as a, other bytes
  EXPECT_EQ(list.AddOrFind(c, 3), 2);
  EXPECT_EQ(list.AddOrFind(b, 2), 1);
  EXPECT_EQ(list.AddOrFind(a, 2), 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Add(a, 2), 3);  // Add never de-duplicates
  // Each record costs a 4-byte header plus its data: four headers plus 2 + 2 + 3 + 2 data bytes.
  EXPECT_EQ(list.TotalSize(), 4 * 4 + 2 + 2 + 3 + 2);
  std::string w = Capture([&](TcxXLSByteSink& s) { list.WriteTo(s); });
  // Records come out in index order under the list's id 0x00E0, including the duplicate added by
  // Add.
  EXPECT_EQ(w, std::string("\xE0\x00\x02\x00\x01\x00"
                           "\xE0\x00\x02\x00\x00\x20"
                           "\xE0\x00\x03\x00\x01\x00\x00"
                           "\xE0\x00\x02\x00\x01\x00",
                           25));
}

TEST(BiffRecords, ColumnAndRowRecords) {
  // Column 3 appears as both first and last column, followed by width 2928 = 0x0B70.
  EXPECT_EQ(Bytes(BuildColInfoRecord(3, 2928)), std::string("\x03\x00\x03\x00\x70\x0B\x0F\x00\x00\x00\x00", 11));
  // Row 7, then height 300 = 0x012C at bytes 6 and 7.
  EXPECT_EQ(Bytes(BuildRowRecord(7, 300)),
            std::string("\x07\x00\x00\x00\x00\x01\x2C\x01\x00\x00\x00\x00\xC0\x01\x0F\x00", 16));
}

TEST(BiffRecords, MergedCellsSplitAt1024Ranges) {
  // These counts cover one range, a full record, one range over a full record and two full records
  // plus one: 1, 1, 2 and 3 records.
  for (size_t count : {size_t(1), size_t(1024), size_t(1025), size_t(2049)}) {
    std::vector<TcxXLSMergedRange> ranges;
    for (size_t i = 0; i < count; ++i)
      ranges.push_back({uint16_t(2 * i), uint16_t(2 * i + 1), uint16_t(i % 7), uint16_t(i % 7 + 2)});
    std::string b = Capture([&](TcxXLSByteSink& s) { WriteMergedCells(s, ranges); });
    // MergedCellsSize must predict the exact byte count. Each record is 4 header bytes + 2 + 8 per
    // range.
    EXPECT_EQ(int64_t(b.size()), MergedCellsSize(count));
    size_t at = 0, seen = 0, records = 0;
    while (at < b.size()) {
      EXPECT_EQ(uint8_t(b[at]), 0xE5);
      size_t len = uint8_t(b[at + 2]) | uint8_t(b[at + 3]) << 8;
      size_t k = uint8_t(b[at + 4]) | uint8_t(b[at + 5]) << 8;
      EXPECT_EQ(len, 2 + 8 * k);
      EXPECT_LE(k, 1024u);
      size_t firstRow = uint8_t(b[at + 6]) | uint8_t(b[at + 7]) << 8;
      // Range i starts at row 2i, so this checks the ranges keep their order across record
      // boundaries.
      EXPECT_EQ(firstRow, 2 * seen);
      seen += k;
      ++records;
      at += 4 + len;
    }
    EXPECT_EQ(seen, count);
    EXPECT_EQ(records, (count + 1023) / 1024);
  }
  // No ranges write no record at all.
  EXPECT_EQ(MergedCellsSize(0), 0);
}

TEST(CellTable, RecordsInStorageOrder) {
  TcxXLSCellsData t;
  // Two columns of three rows. Every cell starts as a 10-byte BLANK, 6 × 10 = 60.
  t.Resize(2, 3);
  EXPECT_EQ(t.TotalSize(), 60);
  // CellAt takes column then row. The record below stores row 1 first, then column 0.
  TcxXLSCell& a = t.CellAt(0, 1);
  a.SetXF(5);
  t.SetNumber(a, 1.5);
  TcxXLSCell& b = t.CellAt(1, 0);
  b.InMergedArea = 1;
  b.SetXF(23);
  t.SetLabel8(b, "ab");
  t.SetLabel16(t.CellAt(1, 1), u"中");
  t.SetBoolean(t.CellAt(1, 2), true);
  t.SetLabelSST(t.CellAt(0, 2), 70000);
  // NUMBER is 18 bytes and LABELSST 14. The 8-bit "ab" label is 15 (4 + 6 + 3 + 2), one UTF-16
  // character is also 15, and BOOLERR is 12.
  EXPECT_EQ(t.TotalSize(), 10 + 18 + 14 + 15 + 15 + 12);
  std::string w = Capture([&](TcxXLSByteSink& s) { t.WriteTo(s); });
  // Records are written column by column: all rows of column 0, then column 1.
  const std::string want(
      "\x01\x02\x06\x00\x00\x00\x00\x00\x00\x00"                                  // (0,0) BLANK
      "\x03\x02\x0E\x00\x01\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\xF8\x3F"  // (0,1) NUMBER 1.5, XF kept
      "\xFD\x00\x0A\x00\x02\x00\x00\x00\x00\x00\x70\x11\x01\x00"                  // (0,2) LABELSST 70000
      "\x04\x02\x0B\x00\x00\x00\x01\x00\x17\x00\x02\x00\x00"
      "ab"                                                            // (1,0) 8-bit LABEL
      "\x04\x02\x0B\x00\x01\x00\x01\x00\x00\x00\x01\x00\x01\x2D\x4E"  // (1,1) UTF-16 LABEL
      "\x05\x02\x08\x00\x02\x00\x01\x00\x00\x00\x01\x00",             // (1,2) BOOLERR true
      10 + 18 + 14 + 15 + 15 + 12);
  EXPECT_EQ(w, want);
  EXPECT_TRUE(t.CellAt(1, 0).IsInMergedArea());
  // Changing a cell's kind keeps its lock and XF; the size follows.
  t.SetBlank(t.CellAt(1, 0));
  EXPECT_TRUE(t.CellAt(1, 0).IsInMergedArea());
  EXPECT_EQ(t.CellAt(1, 0).XF(), 23);
  // The blank at (1,0) drops from 15 to 10 bytes.
  EXPECT_EQ(t.TotalSize(), 10 + 18 + 14 + 10 + 15 + 12);
  t.SetNumber(t.CellAt(0, 0), 45000.5, TcxXLSNumberKind::DateTime);
  EXPECT_EQ(TcxXLSCellsData::NumberFormatOf(t.CellAt(0, 0)), 22);
  t.SetLabel8(t.CellAt(0, 0), "x");
  // Turning a date cell into a label resets its number format to 0.
  EXPECT_EQ(TcxXLSCellsData::NumberFormatOf(t.CellAt(0, 0)), 0);
}

// Labels whose characters fill several chunks of the text pool (the first
// chunks are small): every record still carries its own characters.
TEST(CellTable, LabelsAcrossPoolChunks) {
  TcxXLSCellsData t;
  // 8-bit labels of 100 to 254 characters and UTF-16 labels of 1 to 127 characters.
  const int rows = 4000;  // about 1 MB of characters
  t.Resize(2, rows);
  std::vector<std::string> texts;
  for (int r = 0; r < rows; ++r) {
    texts.push_back(std::string(size_t(100 + r % 155), char('a' + r % 26)));
    t.SetLabel8(t.CellAt(0, r), texts.back());
    t.SetLabel16(t.CellAt(1, r), std::u16string(size_t(1 + r % 127), char16_t(0x4E00 + r)));
  }
  std::string w = Capture([&](TcxXLSByteSink& s) { t.WriteTo(s); });
  // Every cell holds a label, so the written length must equal the predicted total.
  ASSERT_EQ(int64_t(w.size()), t.TotalSize());
  size_t at = 0;
  for (int c = 0; c < 2; ++c) {
    for (int r = 0; r < rows; ++r) {
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      const uint16_t size = uint16_t(uint8_t(w[at + 2]) | uint8_t(w[at + 3]) << 8);
      // The character count is at data offset 6, after row, column and XF. The text starts at data
      // offset 9 (stream offset at + 13), after the option byte.
      const size_t count = uint8_t(w[at + 10]) | uint8_t(w[at + 11]) << 8;
      if (c == 0) {
        ASSERT_EQ(w.substr(at + 13, count), texts[size_t(r)]);
      } else {
        ASSERT_EQ(count, size_t(1 + r % 127));
        // Only the last UTF-16 character is checked, low byte first.
        ASSERT_EQ(uint8_t(w[at + 13 + 2 * (count - 1)]), uint8_t((0x4E00 + r) & 0xFF));
        ASSERT_EQ(uint8_t(w[at + 14 + 2 * (count - 1)]), uint8_t((0x4E00 + r) >> 8));
      }
      at += 4 + size;
    }
  }
}

TEST(CellTable, NumberFormats) {
  TcxXLSCellsData t;
  t.Resize(1, 1);
  TcxXLSCell& c = t.CellAt(0, 0);
  const std::pair<TcxXLSNumberKind, uint16_t> kinds[] = {{TcxXLSNumberKind::General, 0},
                                                         {TcxXLSNumberKind::DateTime, 22},
                                                         {TcxXLSNumberKind::DateOnly, 14},
                                                         {TcxXLSNumberKind::TimeOnly, 21},
                                                         {TcxXLSNumberKind::Currency, 7}};
  // The same cell is reused: each kind keeps a NUMBER record, and only the format reported for it
  // changes.
  for (auto [kind, format] : kinds) {
    t.SetNumber(c, 1, kind);
    EXPECT_EQ(c.RecordId(), cxBiffNUMBER);
    EXPECT_EQ(TcxXLSCellsData::NumberFormatOf(c), format);
  }
}

}  // namespace
}  // namespace kv::xls
