// The text-family cell store: checks and their messages, merges, values,
// nested contents and the reduced style of empty cells.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "TextWritersSupport.h"
#include "export/core/Export.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/CodePage.h"
#include "platform/system/Variant.h"
#include "writers/text/TXTExportProvider.h"
#include "writers/textfamily/HtmlXmlTxtProvider.h"

namespace kv {
namespace {

using testing::MessageOf;
using testing::TScratchDir;
using TBase = TcxCustomExportProviderSupportedCellInternalChache;

// Each test gets its own scratch folder through FFolder, and every provider made here targets a
// file inside it. Two providers made with the same name get one target, which
// ProvidersOfOneTargetShareTheirStyleNumbers relies on.
class HtmlXmlTxtProvider : public ::testing::Test {
 protected:
  // A base provider on a target of its own (so that it has its own styles).
  std::shared_ptr<TBase> MakeProvider(const std::string& AName = "grid.txt") {
    // Create builds the provider the way the engine builds it, for the given target path; pass a
    // different name when a test needs a provider of another target.
    return TcxCustomExportProvider::Create<TBase>(FFolder.File(AName));
  }
  TScratchDir FFolder;
};

// Each case must raise EcxExportData with exactly its message. Afterwards the 4x5 grid must keep
// its size, the text at (1,1) and its zero column width, so a failing check must not leave part of
// its change applied.
TEST_F(HtmlXmlTxtProvider, ChecksRaiseTheirMessagesAndChangeNothing) {
  auto p = MakeProvider();
  p->DefineGrid(4, 5, true);
  p->PutText(1, 1, "kept");
  // Taken before the cases so the style-index cases aim exactly at the count itself: with, say, 3
  // styles, ApplyStyleIndex with 3 must fail and StyleAt(6) likewise.
  int styles = p->SharedStyles().StyleCount();
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  // Column errors carry the column value as passed, negatives included, and row errors the row
  // value. A cell check fails on the column first, as PutText(4, 0) shows. DefineGrid with zero
  // columns or zero rows gives the same message whatever its third argument.
  const std::vector<Case> cases = {
      {"no columns", [&] { p->DefineGrid(0, 5, true); }, "无效的行数或列数"},
      {"no rows", [&] { p->DefineGrid(3, 0, false); }, "无效的行数或列数"},
      {"negative width", [&] { p->DefineColumnWidth(0, -1); }, "非法的列宽"},
      {"negative height", [&] { p->DefineRowHeight(0, -1); }, "非法的行高"},
      {"column past the end", [&] { p->PutText(4, 0, "x"); }, "列标 4 超出范围"},
      {"negative column", [&] { p->PutInteger(-1, 0, 1); }, "列标 -1 超出范围"},
      {"row past the end", [&] { p->PutDouble(0, 5, 1.0); }, "行号 5 超出范围"},
      {"width of a missing column", [&] { p->DefineColumnWidth(7, 10); }, "列标 7 超出范围"},
      {"height of a missing row", [&] { p->DefineRowHeight(-2, 10); }, "行号 -2 超出范围"},
      {"style number = count", [&] { p->ApplyStyleIndex(0, 0, styles); }, "无效的样式索引 " + std::to_string(styles)},
      {"StyleAt past the end", [&] { p->StyleAt(styles + 3); }, "无效的样式索引 " + std::to_string(styles + 3)},
      {"copy from a missing cell", [&] { p->CopyCellStyle(0, 0, 0, 9); }, "行号 9 超出范围"},
      {"merge outside", [&] { p->MergeCells(0, 6, 1, 1); }, "行号 6 超出范围"},
      {"nested content outside", [&] { p->PutCellCache(9, 0, MakeProvider("d.txt")); }, "列标 9 超出范围"},
  };
  // Each action's raised EcxExportData message is compared with the expected one, and the case
  // name is appended so a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(MessageOf<EcxExportData>(c.action), c.message) << c.what;
  // The grid is as it was: size, value and widths.
  EXPECT_EQ(p->ColumnCount(), 4);
  EXPECT_EQ(p->RowCount(), 5);
  EXPECT_EQ(p->CellItem(1, 1).Buffer.View(), "kept");
  EXPECT_EQ(p->ColumnWidth(0), 0);
  // Zero is accepted as a width and as a height: these two calls must not raise, while -1 did
  // above.
  p->DefineColumnWidth(0, 0);  // a width of 0 is accepted
  p->DefineRowHeight(4, 0);
}

// Before DefineGrid there are no rows or columns. A row height on row 0 therefore fails on the
// row, and a cell write fails on the column, which is checked first.
TEST_F(HtmlXmlTxtProvider, RowOperationsBeforeDefineGridRaiseTheRowError) {
  auto p = MakeProvider();
  EXPECT_EQ(MessageOf<EcxExportData>([&] { p->DefineRowHeight(0, 10); }), "行号 0 超出范围");
  EXPECT_EQ(MessageOf<EcxExportData>([&] { p->PutText(0, 0, "x"); }), "列标 0 超出范围");
  EXPECT_EQ(p->RowCount(), 0);
}

// A second DefineGrid drops all the first grid held: values, styles, widths, heights, merges and
// nested providers. Its third argument sets the provider style's borders to width 1 when true and
// width 0 when false.
TEST_F(HtmlXmlTxtProvider, DefineGridStartsEveryCellAfresh) {
  auto p = MakeProvider();
  p->DefineGrid(2, 2, true);
  for (const TcxExportCellBorder& b : p->ProviderStyle().CellBorders) EXPECT_EQ(b.Width, 1);
  p->PutText(1, 1, "old");
  p->ApplyStyle(1, 1, DefaultExportStyle());
  p->DefineColumnWidth(1, 40);
  p->MergeCells(0, 0, 2, 2);
  p->PutCellCache(0, 1, MakeProvider("nested.txt"));

  p->DefineGrid(3, 2, false);
  for (const TcxExportCellBorder& b : p->ProviderStyle().CellBorders) EXPECT_EQ(b.Width, 0);
  EXPECT_EQ(p->NestedCacheCount(), 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(p->ColumnWidth(c), 0);
    for (int r = 0; r < 2; ++r) {
      const TcxCacheItem& item = p->CellItem(c, r);
      EXPECT_EQ(item.ValueKind, vkNone);
      EXPECT_EQ(item.BufferSize(), 0);
      // StyleNo -1 marks a cell without a style number of its own; negative numbers resolve to the
      // provider default style.
      EXPECT_EQ(item.StyleNo, -1);
      EXPECT_FALSE(item.Covered || item.Merged);
      // Checking the product keeps this to one line: with spans of at least 1, only a 1x1 span
      // gives 1.
      EXPECT_EQ(item.MergeColumns * item.MergeRows, 1);
      EXPECT_EQ(p->RowHeight(r), 0);
    }
  }
}

// Negative style numbers are stored as given but resolve to the style set by DefineDefaultStyle.
// AddStyle returns the number of an equal style already in the table.
TEST_F(HtmlXmlTxtProvider, StylesNegativeNumbersAndCopies) {
  auto p = MakeProvider();
  p->DefineGrid(2, 1, true);
  TcxExportCellStyle own = DefaultExportStyle();
  own.FontSize = 14;
  own.SetFontName("宋体");
  TcxExportCellStyle providerDefault = DefaultExportStyle();
  providerDefault.FontSize = 9;
  p->DefineDefaultStyle(providerDefault);

  // -5 names no table entry, yet it is accepted: a negative number reads as the provider default,
  // so CellStyleAt gives FontSize 9 here, as StyleAt(-1) does.
  p->ApplyStyleIndex(0, 0, -5);  // accepted: the provider default style
  EXPECT_EQ(p->CellItem(0, 0).StyleNo, -5);
  EXPECT_EQ(p->CellStyleAt(0, 0)->FontSize, 9);
  EXPECT_EQ(p->StyleAt(-1)->FontSize, 9);

  p->ApplyStyle(1, 0, own);
  int no = p->CellItem(1, 0).StyleNo;
  EXPECT_GE(no, 0);
  EXPECT_EQ(p->AddStyle(own), no);  // an equal style is found again
  EXPECT_EQ(p->CellStyleAt(1, 0)->FontNameText(), "宋体");
  // Destination first, source second: cell (0,0) takes the style number of (1,0).
  p->CopyCellStyle(0, 0, 1, 0);
  EXPECT_EQ(p->CellItem(0, 0).StyleNo, no);
  EXPECT_EQ(p->StyleAt(no)->FontSize, 14);
}

// Providers of the same target path share one style table, so one style gets the same number in
// both. The address comparison proves it is one table object, not two tables that happen to agree.
TEST_F(HtmlXmlTxtProvider, ProvidersOfOneTargetShareTheirStyleNumbers) {
  auto a = MakeProvider("same.html");
  auto b = MakeProvider("same.html");
  TcxExportCellStyle style = DefaultExportStyle();
  style.FontColor = 0x123456;
  int inA = a->AddStyle(style);
  EXPECT_EQ(b->AddStyle(style), inA);
  EXPECT_EQ(&a->SharedStyles(), &b->SharedStyles());
}

// A 10x10 merge from (2,3) on a 4x5 grid is cut at the grid edge: 4 - 2 = 2 columns and 5 - 3 = 2
// rows. The top-left cell is Merged and not Covered, the rest of the clipped rectangle is Covered,
// and cells outside are not.
TEST_F(HtmlXmlTxtProvider, MergeClipsToTheRectangle) {
  auto p = MakeProvider();
  p->DefineGrid(4, 5, true);
  p->MergeCells(2, 3, 10, 10);
  const TcxCacheItem& topLeft = p->CellItem(2, 3);
  EXPECT_TRUE(topLeft.Merged);
  EXPECT_FALSE(topLeft.Covered);
  EXPECT_EQ(topLeft.MergeColumns, 2);
  EXPECT_EQ(topLeft.MergeRows, 2);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 5; ++r) {
      // Inside means within the clipped rectangle, columns 2..3 and rows 3..4, except its top-left
      // cell.
      bool inside = c >= 2 && r >= 3 && !(c == 2 && r == 3);
      EXPECT_EQ(p->CellItem(c, r).Covered, inside) << c << "," << r;
    }

  // Spans below 1 count as 1.
  p->MergeCells(0, 0, -3, 0);
  // A span of -3 columns and 0 rows still marks the cell Merged, with both spans 1, so no
  // neighbour becomes Covered.
  EXPECT_TRUE(p->CellItem(0, 0).Merged);
  EXPECT_EQ(p->CellItem(0, 0).MergeColumns, 1);
  EXPECT_EQ(p->CellItem(0, 0).MergeRows, 1);
  EXPECT_FALSE(p->CellItem(1, 0).Covered);
  EXPECT_FALSE(p->CellItem(0, 1).Covered);
}

// ApplyMergedStyle with style -1 merges 3x3 from (0,0). The earlier top-left cell (1,1) falls
// inside it and becomes Covered, as does (2,2). Cell (3,3) lies outside columns and rows 0..2.
TEST_F(HtmlXmlTxtProvider, OverlappingMergeCoversTheEarlierTopLeftCell) {
  auto p = MakeProvider();
  p->DefineGrid(4, 4, true);
  p->MergeCells(1, 1, 2, 2);
  p->ApplyMergedStyle(0, 0, 3, 3, -1);
  EXPECT_TRUE(p->CellItem(1, 1).Covered);
  EXPECT_FALSE(p->CellItem(0, 0).Covered);
  EXPECT_EQ(p->CellItem(0, 0).MergeColumns, 3);
  EXPECT_EQ(p->CellItem(0, 0).MergeRows, 3);
  EXPECT_TRUE(p->CellItem(2, 2).Covered);
  EXPECT_FALSE(p->CellItem(3, 3).Covered);
}

// SpanWidth adds the widths of the columns a cell spans: 20 before the merge, and 20 + 40 = 60
// once column 1 spans two columns. The unmerged column 0 keeps its 10.
TEST_F(HtmlXmlTxtProvider, SpanWidthAddsTheMergedColumns) {
  auto p = MakeProvider();
  p->DefineGrid(3, 1, true);
  p->DefineColumnWidth(0, 10);
  p->DefineColumnWidth(1, 20);
  p->DefineColumnWidth(2, 40);
  EXPECT_EQ(p->SpanWidth(1, 0), 20);
  p->MergeCells(1, 0, 1, 2);
  EXPECT_EQ(p->SpanWidth(1, 0), 60);
  EXPECT_EQ(p->SpanWidth(0, 0), 10);
}

// Each Put replaces the cell's value and kind, whatever was there before. ReadCellValue copies the
// stored bytes into its string, and returns false when the value is empty.
TEST_F(HtmlXmlTxtProvider, ValuesReplaceValues) {
  auto p = MakeProvider();
  p->DefineGrid(1, 1, true);
  std::string bytes;

  p->PutText(0, 0, "a longer text than fits in place");
  EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkText);
  // The integer is stored as its 4 native bytes and the double as its 8, so both are copied back
  // with memcpy rather than parsed as text.
  p->PutInteger(0, 0, -7);
  ASSERT_TRUE(p->ReadCellValue(0, 0, bytes));
  ASSERT_EQ(bytes.size(), 4u);
  int32_t i;
  std::memcpy(&i, bytes.data(), 4);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkInteger);

  p->PutDouble(0, 0, 2.5);
  ASSERT_TRUE(p->ReadCellValue(0, 0, bytes));
  ASSERT_EQ(bytes.size(), 8u);
  double d;
  std::memcpy(&d, bytes.data(), 8);
  EXPECT_EQ(d, 2.5);

  // Five UTF-16 units: one character, a zero, 'x' and the two halves of the pair. The length is
  // passed so the embedded zero does not end the string, and the stored value is 10 bytes, 2 per
  // unit.
  const char16_t raw[] = u"列\0x\U0001F600";  // an embedded zero and a surrogate pair
  const std::u16string wideValue(raw, 5);
  p->PutWideText(0, 0, wideValue);
  EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkWideText);
  ASSERT_TRUE(p->ReadCellValue(0, 0, bytes));
  ASSERT_EQ(bytes.size(), 10u);
  std::u16string back(5, u'\0');
  std::memcpy(back.data(), bytes.data(), 10);
  EXPECT_EQ(back, wideValue);

  // An empty wide text keeps kind vkWideText but reads as no value.
  p->PutWideText(0, 0, u"");
  EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkWideText);
  EXPECT_FALSE(p->ReadCellValue(0, 0, bytes));

  // Text is put first so the emptying call has something to clear. The empty text keeps kind
  // vkText with a buffer of size 0, and the false read leaves bytes empty.
  p->PutText(0, 0, "x");
  p->PutText(0, 0, "");
  EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkText);
  EXPECT_EQ(p->CellItem(0, 0).BufferSize(), 0);
  EXPECT_FALSE(p->ReadCellValue(0, 0, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(HtmlXmlTxtProvider, ValuesOfEverySizeKeepTheirBytesAndFlags) {
  // Sizes around the slot's own 8 bytes and around the largest byte count a
  // slot holds (2^27 - 1: longer values keep their count in the pool), in a
  // merged cell so that the flags sharing the word with the count are seen.
  auto p = MakeProvider();
  p->DefineGrid(2, 1, true);
  // Column 0 spans columns 0 and 1, so (1,0) is Covered. A value is put there too, to check that a
  // covered cell still stores its full size.
  p->MergeCells(0, 0, 1, 2);
  const size_t longest = (size_t(1) << 27) - 1;
  for (size_t size : {size_t(0), size_t(8), size_t(9), longest, longest + 1}) {
    SCOPED_TRACE(size);
    std::string value(size, 'v');
    // The last byte differs from the rest, so a truncated or shifted copy would not compare equal.
    if (size > 0) value.back() = 'z';
    p->PutText(0, 0, value);
    p->PutText(1, 0, value);
    std::string bytes;
    // Only size 0 reads as no value.
    EXPECT_EQ(p->ReadCellValue(0, 0, bytes), size > 0);
    // Compared with EXPECT_TRUE because EXPECT_EQ would print both strings on failure, and they
    // can be about 2^27 bytes long.
    EXPECT_TRUE(bytes == value);
    const TcxCacheItem top = p->CellItem(0, 0), covered = p->CellItem(1, 0);
    EXPECT_EQ(top.ValueKind, vkText);
    EXPECT_TRUE(top.Merged);
    EXPECT_FALSE(top.Covered);
    EXPECT_EQ(top.MergeColumns, 2);
    EXPECT_TRUE(covered.Covered);
    EXPECT_EQ(covered.BufferSize(), static_cast<int32_t>(size));
  }
}

// TcxCellBuffer must hold exactly its bytes whatever the length. The sizes go up and down, so each
// Assign reuses a buffer that held a different length; the values include 16 and 17 bytes and a
// run of zero bytes. Copy construction, move construction and copy assignment must each keep the
// bytes.
TEST(TcxCellBuffer, HoldsExactlyItsBytesAcrossSizesCopiesAndMoves) {
  const std::string sizes[] = {"",
                               "x",
                               std::string(16, 'a'),
                               std::string(17, 'b'),
                               std::string(100, 'c'),
                               std::string(17, 'd'),
                               "short",
                               std::string(16, '\0')};
  TcxCellBuffer buffer;
  for (const std::string& value : sizes) {
    buffer.Assign(value);
    EXPECT_EQ(buffer.View(), value);
    EXPECT_EQ(buffer.Size(), value.size());
    TcxCellBuffer copy(buffer);
    EXPECT_EQ(copy.View(), value);
    TcxCellBuffer moved(std::move(copy));
    EXPECT_EQ(moved.View(), value);
    EXPECT_TRUE(copy.Empty());  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
    moved = buffer;
    EXPECT_EQ(moved.View(), value);
  }
  // A value taken from the buffer's own bytes.
  buffer.Assign(std::string(40, 'e') + "tail");
  // Assign gets a view into the buffer's own bytes, so it must read the source before changing or
  // freeing them. Keeping bytes from 30 of 44 leaves 10 'e' and the tail.
  buffer.Assign(buffer.View().substr(30));
  EXPECT_EQ(buffer.View(), std::string(10, 'e') + "tail");
  // The second cut, from 2 of 14 bytes, leaves 8 'e' and the tail.
  buffer.Assign(buffer.View().substr(2));
  EXPECT_EQ(buffer.View(), std::string(8, 'e') + "tail");
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
}

// AppendCellValueText adds the cell's value as text after what the string already holds, and the
// '>' must stay. It returns whether it added anything: empty text, a picture and an unwritten cell
// add nothing. 1e-7 is written in E notation, and the smallest int32 is written in full.
TEST_F(HtmlXmlTxtProvider, CellValueTextOfEachKind) {
  auto p = MakeProvider();
  p->DefineGrid(8, 1, true);
  p->PutText(0, 0, "文本");
  p->PutWideText(1, 0, u"宽\U0001F600");
  p->PutDouble(2, 0, -0.5);
  // Written as an expression because the literal 2147483648 does not fit in int.
  p->PutInteger(3, 0, -2147483647 - 1);
  p->PutText(4, 0, "");
  TBitmap bitmap(1, 1);
  p->PutGraphic(5, 0, bitmap);
  p->PutDouble(6, 0, 1e-7);
  // Column 7 is never written, so it counts as empty.
  const char* expected[] = {"文本", "宽\U0001F600", "-0.5", "-2147483648", "", "", "1E-7", ""};
  for (int c = 0; c < 8; ++c) {
    std::string text = ">";
    EXPECT_EQ(p->AppendCellValueText(c, 0, text), *expected[c] != 0) << c;
    EXPECT_EQ(text, std::string(">") + expected[c]) << c;
  }
}

// PutValue turns each variant into text stored as vkText, so each case is checked by reading back
// the stored bytes. Null and empty give empty text, and a date-time with no time part drops it.
// Currency is scaled by 10000, so -12345000 is -1234.5, written with sign, separators and 2
// decimals. The BCD 12.3456 is written the same way, rounded to 12.35, while 1.234567 stays a
// plain number.
TEST_F(HtmlXmlTxtProvider, PutValueConvertsEachKindToText) {
  auto p = MakeProvider();
  p->DefineGrid(1, 1, true);
  const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
  struct Case {
    Variant value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Variant::Null(), ""},
      {Variant(), ""},
      {Variant(42), "42"},
      {Variant::OfType(varInt64, -9000000000LL), "-9000000000"},
      {Variant(1.5), "1.5"},
      {Variant(0.1), "0.1"},
      {Variant(1e20), "1E20"},
      {Variant(true), "True"},
      {Variant::DateTime(when), "2024-02-29 13:05:09"},
      {Variant::DateTime(EncodeDate(2024, 3, 1)), "2024-03-01"},
      {Variant::SQLTimeStamp(when), "2024-02-29 13:05:09"},
      {Variant::Currency(-12345000), "￥-1,234.50"},
      {Variant::Currency(30000), "￥3.00"},
      {Variant::FMTBcd("12.3456"), "￥12.35"},
      {Variant::FMTBcd("1.234567"), "1.234567"},
      {Variant(std::u16string(u"中文")), "中文"},
      {Variant("plain"), "plain"},
  };
  std::string bytes;
  for (const Case& c : cases) {
    p->PutValue(0, 0, c.value);
    // The variant's type name is attached so a failing case names its type.
    EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkText) << VarTypeName(c.value.VarType());
    p->ReadCellValue(0, 0, bytes);
    EXPECT_EQ(bytes, c.text) << VarTypeName(c.value.VarType());
  }
}

// On an HTML target the picture is packed with a file name and the bitmap's bytes unchanged. The
// name lies in a folder of the target's stem plus .images, starts with the stem and an underscore,
// and ends with .bmp.
TEST_F(HtmlXmlTxtProvider, PutGraphicPacksThePictureForTheTarget) {
  auto p = MakeProvider("page.html");
  p->DefineGrid(1, 1, true);
  TBitmap bitmap(2, 2);
  bitmap.SetPixel(1, 1, RGB(10, 20, 30));
  p->PutGraphic(0, 0, bitmap);
  EXPECT_EQ(p->CellItem(0, 0).ValueKind, vkGraphic);
  std::string name, bytes;
  UnpackGraphic(p->CellItem(0, 0).Buffer, name, bytes);
  EXPECT_EQ(name.rfind(FFolder.File("page.images/page_"), 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".bmp");
  EXPECT_EQ(bytes, bitmap.SaveToBytes());
  EXPECT_TRUE(p->AcceptsGraphics());
}

// PrepareEmptyCells gives each cell with no value or with emptied text a copy of its style with
// font size 1, keeping font name and colour. Cells with values and the empty wide text keep their
// style numbers. A second call adds no styles and changes no numbers.
TEST_F(HtmlXmlTxtProvider, PrepareEmptyCellsShrinksTheFontOfEmptyCellsOnce) {
  auto p = MakeProvider();
  p->DefineGrid(5, 1, true);
  TcxExportCellStyle big = DefaultExportStyle();
  big.FontSize = 12;
  big.FontColor = 0x0000FF;
  p->ApplyStyle(1, 0, big);
  p->PutText(1, 0, "gone");
  p->PutText(1, 0, "");       // emptied text
  p->PutText(2, 0, "x");      // a value
  p->PutInteger(3, 0, 0);     // a value
  p->PutWideText(4, 0, u"");  // an empty wide text is not among the empty kinds
  const int before4 = p->CellItem(4, 0).StyleNo;

  p->PrepareEmptyCells();
  // Cell 0 never had a value or a style, yet its reduced style keeps the font name Tahoma.
  const TcxExportCellStyle* none = p->CellStyleAt(0, 0);
  EXPECT_EQ(none->FontSize, 1);
  EXPECT_EQ(none->FontNameText(), "Tahoma");
  const TcxExportCellStyle* emptied = p->CellStyleAt(1, 0);
  EXPECT_EQ(emptied->FontSize, 1);
  EXPECT_EQ(emptied->FontColor, 0x0000FFu);
  EXPECT_EQ(p->CellItem(2, 0).StyleNo, -1);
  EXPECT_EQ(p->CellItem(3, 0).StyleNo, -1);
  EXPECT_EQ(p->CellItem(4, 0).StyleNo, before4);

  const int count = p->SharedStyles().StyleCount();
  const int no0 = p->CellItem(0, 0).StyleNo, no1 = p->CellItem(1, 0).StyleNo;
  p->PrepareEmptyCells();
  EXPECT_EQ(p->SharedStyles().StyleCount(), count);
  EXPECT_EQ(p->CellItem(0, 0).StyleNo, no0);
  EXPECT_EQ(p->CellItem(1, 0).StyleNo, no1);
}

// A master holds at most one nested provider per cell. Putting a second one on a cell replaces and
// releases the first, and removing one cell's content leaves the others in place.
TEST_F(HtmlXmlTxtProvider, NestedContentsBelongToTheirCells) {
  auto master = MakeProvider();
  master->DefineGrid(3, 3, true);
  auto first = MakeProvider("d1.txt"), second = MakeProvider("d2.txt");
  auto right = MakeProvider("d3.txt"), below = MakeProvider("d4.txt");

  master->PutCellCache(0, 0, first);
  master->PutCellCache(0, 0, second);  // replaces the first
  EXPECT_EQ(master->NestedCacheCount(), 1);
  // A use_count of 1 means only the test's own pointer is left.
  EXPECT_EQ(first.use_count(), 1);  // released by the master
  EXPECT_EQ(master->CellContent(0, 0), second);

  master->PutCellCache(1, 0, right);
  master->PutCellCache(0, 1, below);
  EXPECT_EQ(master->NestedCacheCount(), 3);

  // Removing one leaves every other cell's content in place.
  master->RemoveCellCache(0, 0);
  EXPECT_EQ(master->CellContent(0, 0), nullptr);
  EXPECT_EQ(master->CellContent(1, 0), right);
  EXPECT_EQ(master->CellContent(0, 1), below);
  master->PutCellCache(1, 0, nullptr);  // acts as RemoveCellCache
  EXPECT_EQ(master->CellContent(0, 1), below);
  EXPECT_EQ(master->NestedCacheCount(), 1);
  master->RemoveCellCache(2, 2);  // a cell without content: nothing happens
  EXPECT_EQ(master->NestedCacheCount(), 1);

  // The master's destruction releases what it still holds.
  std::weak_ptr<TBase> watch = below;
  below.reset();
  EXPECT_FALSE(watch.expired());
  master.reset();
  EXPECT_TRUE(watch.expired());
}

// Each provider adds one to ImageProviderCount while it exists and takes it off when destroyed, so
// the count is back where it started after the inner scope.
TEST_F(HtmlXmlTxtProvider, ProvidersAreCountedAsPictureWriters) {
  const int before = ImageProviderCount();
  {
    auto a = MakeProvider("a.html");
    auto b = MakeProvider("b.html");
    EXPECT_EQ(ImageProviderCount(), before + 2);
  }
  EXPECT_EQ(ImageProviderCount(), before);
}

}  // namespace
}  // namespace kv
