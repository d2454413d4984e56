// Writes Excel workbooks through the workbook provider, for the independent
// readers to judge, and a manifest (manifest.json) of everything put into
// them: values, number formats, styles, merged areas, sizes, the error
// Finish raised and the stream size the provider computed in advance.
//
// Usage: gen_xls_workbooks <output folder>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "export/core/Export.h"
#include "library/LibraryStartup.h"
#include "platform/system/CodePage.h"
#include "platform/system/Variant.h"
#include "writers/xls/XLSExportProvider.h"

using namespace kv;
using json = nlohmann::json;
using kv::xls::TcxXLSExportProvider;

namespace {

// Formats a colour as "#rrggbb", taking red from the lowest byte and ignoring anything above the
// third byte: RGB(0xC0, 0x10, 0x20), stored as 0x2010C0, gives "#c01020". The buffer has room for
// exactly '#', six digits and the terminator.
std::string Hex(uint32_t ARgb) {
  char b[8];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", ARgb & 0xFF, ARgb >> 8 & 0xFF, ARgb >> 16 & 0xFF);
  return b;
}

// One workbook being written and its manifest entry.
class TBook {
 public:
  // The provider is chosen by the export kind and file path, then cast to the XLS provider so that
  // its own methods can be reached. The manifest entry starts with zero counts and empty lists,
  // which Expect, Styled, Merged, ColumnWidth, RowHeight and Finish fill in later.
  TBook(const std::string& ADir, const std::string& AName, int ACols, int ARows) : FName(AName) {
    FProvider =
        std::dynamic_pointer_cast<TcxXLSExportProvider>(TcxExport::CreateProvider(cxExportToExcel, ADir + "/" + AName));
    TcxExportCellStyle plain;
    plain.SetFontName("Arial");
    plain.FontSize = 10;
    FProvider->DefineDefaultStyle(plain);
    FProvider->DefineGrid(ACols, ARows, true);
    FEntry = {{"file", AName},
              {"cols", ACols},
              {"rows", ARows},
              {"texts_cut", 0},
              {"cells", json::array()},
              {"styles", json::array()},
              {"merged", json::array()},
              {"col_widths", json::object()},
              {"row_heights", json::object()},
              {"window", Hex(DefaultExportStyle().BrushBkColor)}};
  }
  // Writing through the provider records nothing in the manifest, so each Put call is paired with
  // a matching Number, Text or Expect call.
  TcxXLSExportProvider& P() { return *FProvider; }

  // Records what a reader should see in a cell.
  void Expect(int ACol, int ARow, const std::string& AKind, json AValue, int AFormat = 0) {
    // AFormat stays 0 for values written without a number format of their own; it is the number a
    // reader should find on the cell.
    FEntry["cells"].push_back({{"c", ACol}, {"r", ARow}, {"kind", AKind}, {"value", AValue}, {"format", AFormat}});
  }
  void Number(int ACol, int ARow, double AValue, int AFormat = 0) { Expect(ACol, ARow, "number", AValue, AFormat); }
  void Text(int ACol, int ARow, const std::string& AUtf8) { Expect(ACol, ARow, "text", AUtf8); }
  // Records a text longer than a cell holds (Finish reports it).
  void TextCut() { FEntry["texts_cut"] = FEntry["texts_cut"].get<int>() + 1; }

  // Gives a cell (or an area) a style and records it.
  void Styled(int ACol, int ARow, const TcxExportCellStyle& AStyle, int ARowSpan = 1, int AColSpan = 1) {
    // A single cell takes the style by index, and a larger area takes it through the merged call.
    // Both use the index AddStyle returned for this style.
    int index = FProvider->AddStyle(AStyle);
    if (ARowSpan == 1 && AColSpan == 1)
      FProvider->ApplyStyleIndex(ACol, ARow, index);
    else
      FProvider->ApplyMergedStyle(ACol, ARow, ARowSpan, AColSpan, index);
    // Borders are listed in the order CellBorders holds them, one entry per side.
    json borders = json::array();
    for (const auto& b : AStyle.CellBorders)
      borders.push_back({{"default", b.IsDefault}, {"width", b.Width}, {"color", Hex(b.Color)}});
    FEntry["styles"].push_back({{"c", ACol},
                                {"r", ARow},
                                {"font", AStyle.FontNameText()},
                                {"size", AStyle.FontSize},
                                {"bold", bool(AStyle.FontStyle & cfsBold)},
                                {"italic", bool(AStyle.FontStyle & cfsItalic)},
                                {"underline", bool(AStyle.FontStyle & cfsUnderline)},
                                {"strike", bool(AStyle.FontStyle & cfsStrikeOut)},
                                {"font_color", Hex(AStyle.FontColor)},
                                {"align", AStyle.AlignText},
                                {"brush", AStyle.BrushStyle},
                                {"fill", Hex(AStyle.BrushBkColor)},
                                {"borders", borders}});
    // A styled area wider or taller than one cell is recorded as merged here, so a caller must not
    // call Merged for it again.
    if (ARowSpan > 1 || AColSpan > 1) Merged(ACol, ARow, ARowSpan, AColSpan);
  }
  void Merged(int ACol, int ARow, int ARowSpan, int AColSpan) {
    // Stored as [first row, last row, first column, last column]: a call with column 0, row 5, two
    // rows and three columns gives [5, 6, 0, 2].
    FEntry["merged"].push_back({ARow, ARow + ARowSpan - 1, ACol, ACol + AColSpan - 1});
  }
  void ColumnWidth(int ACol, int APixels) {
    FProvider->DefineColumnWidth(ACol, APixels);
    // JSON object keys must be strings, so the column number is stored as text; a later call for
    // the same column overwrites the earlier width.
    FEntry["col_widths"][std::to_string(ACol)] = APixels;
  }
  void RowHeight(int ARow, int APixels) {
    FProvider->DefineRowHeight(ARow, APixels);
    FEntry["row_heights"][std::to_string(ARow)] = APixels;
  }

  // An EcxExportData raised by Finish is recorded as the entry's error rather than passed on. The
  // stream size is read after Finish whether or not it raised, and the provider is released
  // afterwards, so P and the recording methods must not be used once Finish has run.
  json Finish() {
    FEntry["error"] = nullptr;
    try {
      FProvider->Finish();
    } catch (const EcxExportData& e) {
      FEntry["error"] = e.Message();
    }
    FEntry["stream_size"] = FProvider->WorkbookStreamSize();
    FProvider.reset();
    return FEntry;
  }

 private:
  std::string FName;
  std::shared_ptr<TcxXLSExportProvider> FProvider;
  json FEntry;
};

TcxExportCellStyle Style(const char* AFont, int ASize) {
  TcxExportCellStyle s;
  s.SetFontName(AFont);
  s.FontSize = ASize;
  return s;
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& AText, int ACount) {
  std::string out;
  for (int i = 0; i < ACount; ++i) out += AText;
  return out;
}

// Values of every kind, one per row in column 1 (column 0 names the case).
json Values(const std::string& ADir) {
  const std::string zh = "中文测试";
  const std::string longZh = Repeat("长文本", 70);  // 210 characters, 420 bytes in GBK
  const std::string long7 = Repeat("0123456789", 500);
  // Every hundredth character is replaced by a digit, i / 100 % 10, so positions 0, 100 ... 900
  // hold '0' to '9' and position 1000 starts again at '0'. This lets a reader see exactly where
  // the 32,767-unit cut falls.
  std::u16string wideLong(40000, u'字');
  for (size_t i = 0; i < wideLong.size(); i += 100) wideLong[i] = u'0' + char16_t(i / 100 % 10);
  struct TRow {
    const char* Name;
    std::function<void(TBook&, int)> Put;
  };
  // Each case fills column 1 of the row whose index is its position in this vector. The loop below
  // writes its name in column 0.
  std::vector<TRow> rows = {
      {"double",
       [](TBook& b, int r) {
         b.P().PutDouble(1, r, 1.5);
         b.Number(1, r, 1.5);
       }},
      {"negative",
       [](TBook& b, int r) {
         b.P().PutDouble(1, r, -2.25e10);
         b.Number(1, r, -2.25e10);
       }},
      {"small",
       [](TBook& b, int r) {
         b.P().PutDouble(1, r, 0.0001234);
         b.Number(1, r, 0.0001234);
       }},
      {"integer",
       [](TBook& b, int r) {
         b.P().PutInteger(1, r, 42);
         b.Number(1, r, 42);
       }},
      {"int max",
       [](TBook& b, int r) {
         b.P().PutInteger(1, r, 2147483647);
         b.Number(1, r, 2147483647.0);
       }},
      {"int min",
       [](TBook& b, int r) {
         // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit
         // in an int.
         b.P().PutInteger(1, r, -2147483647 - 1);
         b.Number(1, r, -2147483648.0);
       }},
      {"longword",
       [](TBook& b, int r) {
         // 3,000,000,000 is beyond the int range, so the reader should still see it as the plain
         // number.
         b.P().PutValue(1, r, Variant::OfType(varLongWord, 3000000000ll));
         b.Number(1, r, 3000000000.0);
       }},
      {"int64",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant(int64_t(1234567890123)));
         b.Number(1, r, 1234567890123.0);
       }},
      {"date and time",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::DateTime(45000.5));
         b.Number(1, r, 45000.5, 22);
       }},
      {"date",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::DateTime(45000));
         b.Number(1, r, 45000, 14);
       }},
      {"time",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::DateTime(0.75));
         b.Number(1, r, 0.75, 21);
       }},
      {"1900-02-28",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::DateTime(60));
         // Day 60 is expected back as 59, but day 61 as 61. Dates before 1900-03-01 come out one
         // lower because the spreadsheet's day count includes a 29 February 1900.
         b.Number(1, r, 59, 14);
       }},
      {"1900-03-01",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::DateTime(61));
         b.Number(1, r, 61, 14);
       }},
      {"time stamp",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::SQLTimeStamp(44927.25));
         b.Number(1, r, 44927.25, 22);
       }},
      {"currency",
       [](TBook& b, int r) {
         // The currency value is held scaled by 10,000, so 123456 is expected as 12.3456 and
         // -12345000 as -1234.5.
         b.P().PutValue(1, r, Variant::Currency(123456));
         b.Number(1, r, 12.3456, 7);
       }},
      {"negative currency",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::Currency(-12345000));
         b.Number(1, r, -1234.5, 7);
       }},
      {"bcd",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::FMTBcd("99.5"));
         b.Number(1, r, 99.5, 7);
       }},
      {"true",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant(true));
         b.Expect(1, r, "bool", true);
       }},
      {"false",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant(false));
         b.Expect(1, r, "bool", false);
       }},
      {"short text",
       [](TBook& b, int r) {
         b.P().PutText(1, r, "hello, world");
         b.Text(1, r, "hello, world");
       }},
      {"255 bytes",
       [](TBook& b, int r) {
         // 255 and 256 bytes fall on either side of the largest count one byte can hold, and both
         // texts are expected whole.
         b.P().PutText(1, r, std::string(255, 'q'));
         b.Text(1, r, std::string(255, 'q'));
       }},
      {"256 bytes",
       [](TBook& b, int r) {
         b.P().PutText(1, r, std::string(256, 'r'));
         b.Text(1, r, std::string(256, 'r'));
       }},
      {"long text",
       [long7](TBook& b, int r) {
         b.P().PutText(1, r, long7);
         b.Text(1, r, long7);
       }},
      {"chinese",
       [zh](TBook& b, int r) {
         b.P().PutText(1, r, zh);
         b.Text(1, r, zh);
       }},
      {"long chinese",
       [longZh](TBook& b, int r) {
         b.P().PutText(1, r, longZh);
         b.Text(1, r, longZh);
       }},
      {"chinese variant",
       [zh](TBook& b, int r) {
         // Each "\r\n" pair is expected to reach the reader as a bare "\n".
         b.P().PutValue(1, r, Variant(zh + "\r\n" + zh));
         b.Text(1, r, zh + "\n" + zh);
       }},
      {"crlf",
       [](TBook& b, int r) {
         b.P().PutText(1, r, "line 1\r\nline 2\r\nline 3");
         b.Text(1, r, "line 1\nline 2\nline 3");
       }},
      {"wide",
       [](TBook& b, int r) {
         b.P().PutWideText(1, r, u"한국어 Ελλάδα \u20AC");
         b.Text(1, r, "한국어 Ελλάδα \u20AC");
       }},
      {"wide crlf",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant(std::u16string(u"甲\r\n乙")));
         b.Text(1, r, "甲\n乙");
       }},
      {"wide 40000",
       [wideLong](TBook& b, int r) {
         b.P().PutWideText(1, r, wideLong);
         // Only the first 32,767 UTF-16 units are expected, and the case also counts toward
         // texts_cut, the number of texts Finish should report.
         b.Text(1, r, Utf16ToUtf8(wideLong.substr(0, 32767)));
         b.TextCut();
       }},
      {"empty",
       [](TBook& b, int r) {
         // An empty text and a Null variant are both expected to leave the cell blank.
         b.P().PutText(1, r, "");
         b.Expect(1, r, "blank", nullptr);
       }},
      {"null",
       [](TBook& b, int r) {
         b.P().PutValue(1, r, Variant::Null());
         b.Expect(1, r, "blank", nullptr);
       }},
  };
  // The grid is two columns wide and exactly as tall as the table of cases.
  TBook book(ADir, "values.xls", 2, int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    book.P().PutText(0, int(i), rows[i].Name);
    book.Text(0, int(i), rows[i].Name);
    rows[i].Put(book, int(i));
  }
  return book.Finish();
}

// Fonts, fills, borders, widths, heights and merged areas.
json Styles(const std::string& ADir) {
  TBook book(ADir, "styles.xls", 6, 12);
  const uint32_t colors[] = {RGB(0xC0, 0x10, 0x20), RGB(0x10, 0x80, 0x30), RGB(0x20, 0x40, 0xC0),
                             RGB(0, 0, 0),          RGB(255, 255, 255),    RGB(0x99, 0x33, 0x66)};
  // Row 0: font variations.
  const uint8_t fontStyles[] = {cfsBold, cfsItalic, cfsUnderline, cfsStrikeOut, cfsBold | cfsItalic, 0};
  const char* fonts[] = {"Arial", "Times New Roman", "Courier New", "宋体", "Tahoma", "Verdana"};
  for (int c = 0; c < 6; ++c) {
    TcxExportCellStyle s = Style(fonts[c], 8 + 2 * c);
    s.FontStyle = fontStyles[c];
    s.FontColor = colors[c];
    // Only the 宋体 column gets a charset other than 0.
    s.FontCharset = c == 3 ? 134 : 0;
    // The alignment values cycle 0, 1, 2, 0, 1, 2 across the six columns.
    s.AlignText = uint8_t(c % 3);
    book.P().PutText(c, 0, std::string("font ") + fonts[c]);
    book.Text(c, 0, std::string("font ") + fonts[c]);
    book.Styled(c, 0, s);
  }
  // Row 1: fills, one in the window colour (no fill).
  for (int c = 0; c < 6; ++c) {
    TcxExportCellStyle s = Style("Arial", 10);
    s.BrushStyle = cbsSolid;
    // Column 5 uses the default style's background, the same colour recorded as "window", so a
    // reader should find no fill there.
    s.BrushBkColor = c == 5 ? DefaultExportStyle().BrushBkColor : colors[c];
    book.P().PutInteger(c, 1, c);
    book.Number(c, 1, c);
    book.Styled(c, 1, s);
  }
  // Row 3: borders of widths 1 to 4 on every side, coloured, one side default.
  for (int c = 0; c < 4; ++c) {
    TcxExportCellStyle s = Style("Arial", 10);
    // Each side has width c + 1 and its colour rotates through the table: for c = 3 the bottom
    // side takes colors[(3 + 3) % 6], which is colors[0].
    for (int side = 0; side < 4; ++side) s.CellBorders[side] = {0, c + 1, colors[(c + side) % 6]};
    s.CellBorders[cxBorderBottom].IsDefault = c == 3 ? 1 : 0;
    book.P().PutText(c, 3, "border " + std::to_string(c + 1));
    book.Text(c, 3, "border " + std::to_string(c + 1));
    book.Styled(c, 3, s);
  }
  // Merged areas: styled ones with values, one plain merge.
  TcxExportCellStyle m = Style("Arial", 12);
  m.FontStyle = cfsBold;
  m.AlignText = catCenter;
  m.BrushStyle = cbsSolid;
  m.BrushBkColor = RGB(0xFF, 0xEE, 0xAA);
  for (int side = 0; side < 4; ++side) m.CellBorders[side] = {0, 2, RGB(0x20, 0x40, 0xC0)};
  book.P().PutText(0, 5, "merged 3x2");
  book.Text(0, 5, "merged 3x2");
  // Covers rows 5 to 6 and columns 0 to 2.
  book.Styled(0, 5, m, 2, 3);
  book.P().PutValue(3, 5, Variant::Currency(99990000));
  book.Number(3, 5, 9999, 7);
  // Covers rows 5 to 7 and columns 3 to 4, next to the first area without overlapping it.
  book.Styled(3, 5, m, 3, 2);
  book.P().PutValue(0, 8, Variant::DateTime(45123.75));
  book.Number(0, 8, 45123.75, 22);
  book.Styled(0, 8, m, 1, 2);
  // A merge without a style, so it is recorded with Merged directly rather than through Styled. It
  // spans rows 10 to 11 and columns 0 to 5.
  book.P().MergeCells(0, 10, 2, 6);
  book.Merged(0, 10, 2, 6);
  // Column widths and row heights in pixels.
  const int widths[] = {64, 100, 150, 40, 200, 75};
  for (int c = 0; c < 6; ++c) book.ColumnWidth(c, widths[c]);
  book.RowHeight(0, 30);
  // Row 2 holds no values, but it still gets a height.
  book.RowHeight(2, 8);
  book.RowHeight(5, 45);
  return book.Finish();
}

// 1,025 merged areas: two MERGEDCELLS records.
json Merges(const std::string& ADir) {
  TBook book(ADir, "merges.xls", 2, 2050);
  // Each area covers rows 2i to 2i + 1 and columns 0 to 1, which is why the grid needs 2 × 1025 =
  // 2050 rows.
  for (int i = 0; i < 1025; ++i) {
    book.P().PutInteger(0, 2 * i, i);
    book.Number(0, 2 * i, i);
    book.P().MergeCells(0, 2 * i, 2, 2);
    book.Merged(0, 2 * i, 2, 2);
  }
  return book.Finish();
}

// 300 columns: 256 are written, Finish reports the 44 left out.
json WideGrid(const std::string& ADir) {
  TBook book(ADir, "columns300.xls", 300, 3);
  for (int c = 0; c < 300; ++c) {
    for (int r = 0; r < 3; ++r) {
      book.P().PutInteger(c, r, c * 10 + r);
      // Values are expected only for the first 256 columns, but widths are defined and recorded
      // for all 300.
      if (c < 256) book.Number(c, r, c * 10 + r);
    }
    book.ColumnWidth(c, 30);
  }
  return book.Finish();
}

// 70,000 rows of 8 columns: 65,536 rows written (a stream of about 9 MB, so
// that the container needs a DIFAT sector), the rest reported.
json TallGrid(const std::string& ADir) {
  const int rows = 70000;
  TBook book(ADir, "rows70000.xls", 8, rows);
  for (int r = 0; r < rows; ++r) {
    book.P().PutInteger(0, r, r);
    book.P().PutDouble(1, r, r * 0.25);
    // r % 3000 keeps the dates between day 40000 and day 42999.
    book.P().PutValue(2, r, Variant::DateTime(40000 + r % 3000));
    book.P().PutText(3, r, "row " + std::to_string(r));
    // Odd rows get 单数 and even rows get 双数.
    book.P().PutText(4, r, r % 2 ? "单数" : "双数");
    // Columns 5 to 7 get r plus a tenth of the column number, so row 4 holds 4.5, 4.6 and 4.7.
    for (int c = 5; c < 8; ++c) book.P().PutDouble(c, r, r + c / 10.0);
  }
  json entry = book.Finish();
  // The values follow a rule the reader test recomputes; listing 500,000
  // cells here would only slow the test down.
  entry["pattern"] = "tall";
  return entry;
}

}  // namespace

int main(int argc, char** argv) {
  // The library is started before the arguments are checked.
  kv::StartKvPublic();
  if (argc != 2) {
    std::cerr << "usage: gen_xls_workbooks <output folder>\n";
    return 2;
  }
  std::string dir = argv[1];
  // Entries go into the manifest in the order the workbooks are written. Any exception that
  // escapes a workbook ends the run with code 1, and then no manifest is written.
  json manifest = json::array();
  try {
    manifest.push_back(Values(dir));
    manifest.push_back(Styles(dir));
    manifest.push_back(Merges(dir));
    manifest.push_back(WideGrid(dir));
    manifest.push_back(TallGrid(dir));
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  // dump(1) indents by one space. The temporary stream is closed at the end of the statement,
  // before main returns.
  std::ofstream(dir + "/manifest.json") << manifest.dump(1);
  return 0;
}
