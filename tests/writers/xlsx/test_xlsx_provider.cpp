// The .xlsx provider: the package's parts, cell kinds and number formats,
// merges, escaping, the limits of a worksheet and their report, the row
// window and its spool, and the target left alone until the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "export/core/Export.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Variant.h"
#include "support/TestFiles.h"
#include "support/ZipTestReader.h"
#include "writers/xls/XLSExportProvider.h"
#include "writers/xlsx/XLSXExportProvider.h"
#include "writers/xlsx/XLSXParts.h"

namespace kv::xlsx {
namespace {

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, so a later
// search in it fails rather than throws.
std::string ReadFile(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test writes into its own scratch folder. Make builds a provider there, and Parts and Sheet
// unzip what Finish left at the same path.
class XLSXProvider : public ::testing::Test {
 protected:
  std::string Path(const std::string& AName) const { return FDir.File(AName); }
  // Creates the provider through the export registry rather than directly. It sets an Arial 10
  // default style and the row budget, then defines the grid. The default budget of 64 << 20 bytes
  // (64 MiB) keeps every row in memory; the spool tests pass a few KiB instead.
  std::shared_ptr<TcxXLSXExportProvider> Make(const std::string& AName, int ACols, int ARows,
                                              size_t ABudget = size_t(64) << 20) {
    auto p = std::dynamic_pointer_cast<TcxXLSXExportProvider>(TcxExport::CreateProvider(cxExportToXlsx, Path(AName)));
    EXPECT_NE(p, nullptr);
    TcxExportCellStyle style;
    style.SetFontName("Arial");
    style.FontSize = 10;
    p->DefineDefaultStyle(style);
    p->SetRowBudget(ABudget);
    p->DefineGrid(ACols, ARows, true);
    return p;
  }
  // Maps each part name in the written package to its entry.
  std::map<std::string, testing::TReadEntry> Parts(const std::string& AName) {
    return testing::ReadZip(ReadFile(Path(AName)));
  }
  // Missing parts come back as an empty entry, because the map's operator[] inserts one.
  std::string Sheet(const std::string& AName) { return Parts(AName)["xl/worksheets/sheet1.xml"].Data; }

  kv::testing::TScratchDir FDir;
};

TEST_F(XLSXProvider, PackageHoldsItsParts) {
  auto p = Make("parts.xlsx", 1, 1);
  p->PutText(0, 0, "x");
  p->Finish();
  auto parts = Parts("parts.xlsx");
  for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                           "xl/styles.xml", "xl/worksheets/sheet1.xml", "docProps/core.xml", "docProps/app.xml"})
    EXPECT_EQ(parts.count(name), 1u) << name;
  // The sheet is named after the file without its extension: "parts.xlsx" gives "parts".
  EXPECT_NE(parts["xl/workbook.xml"].Data.find("<sheet name=\"parts\""), std::string::npos);
}

TEST_F(XLSXProvider, CellsKeepTheirKinds) {
  auto p = Make("kinds.xlsx", 8, 1);
  // Turns on the grid's own display formats, which is why styles.xml must hold the custom format
  // codes checked at the end.
  p->ApplyOptions(TcxProviderOptions{true});
  p->PutValue(0, 0, Variant(int32_t(42)));
  p->PutValue(1, 0, Variant(2.5));
  p->PutDisplayFormat(1, 0, TcxDisplayFormatKind::Float, "0.00 \xE7\xAC\x94");
  // A currency value is held scaled by 10,000: 123450000 / 10,000 gives the 12345 written to the
  // cell.
  p->PutValue(2, 0, Variant::Currency(123450000));  // 12,345.0000
  p->PutDateTime(3, 0, 45121.0);                    // 2023-07-14
  p->PutDateTime(4, 0, 45121.5);
  p->PutBoolean(5, 0, true);
  // This text exercises each escape checked below. "<" and "&" become entities and CR LF becomes
  // LF. Control character 1 becomes _x0001_. A literal _x0041_ gets its underscore written as
  // _x005F_ so it is not read back as an escape. A byte that is not UTF-8 is replaced.
  p->PutText(6, 0, "a<b&c\r\n\x01 _x0041_ \xFF");
  // Wide text is stored as UTF-8 in the sheet, with no xml:space attribute since it has no spaces
  // or breaks.
  p->PutWideText(7, 0, u"\u5408\u8ba1");
  p->Finish();
  const std::string sheet = Sheet("kinds.xlsx");
  const std::string styles = Parts("kinds.xlsx")["xl/styles.xml"].Data;
  EXPECT_NE(sheet.find("<c r=\"A1\" s=\"1\"><v>42</v></c>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("><v>2.5</v>"), std::string::npos);
  EXPECT_NE(sheet.find("><v>12345</v>"), std::string::npos);
  EXPECT_NE(sheet.find("><v>45121</v>"), std::string::npos);
  EXPECT_NE(sheet.find("><v>45121.5</v>"), std::string::npos);
  EXPECT_NE(sheet.find("t=\"b\"><v>1</v>"), std::string::npos);
  EXPECT_NE(sheet.find("<t xml:space=\"preserve\">a&lt;b&amp;c\n_x0001_ _x005F_x0041_ \xEF\xBF\xBD</t>"),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("<t>\xE5\x90\x88\xE8\xAE\xA1</t>"), std::string::npos);
  // The display format, the engine's currency and the grid's date formats.
  for (const char* format : {"formatCode=\"0.00 &quot;\xE7\xAC\x94&quot;\"",
                             "formatCode=\"&quot;\xEF\xBF\xA5&quot;#,##0.00;&quot;\xEF\xBF\xA5&quot;-#,##0.00\"",
                             "formatCode=\"yyyy-mm-dd\"", "formatCode=\"yyyy-mm-dd hh:mm:ss\""})
    EXPECT_NE(styles.find(format), std::string::npos) << format << "\n" << styles;
}

// With the grid's formats off, each date cell takes a built-in format id chosen by its value. A
// whole day, a day with a time and a time alone each map to their own id. No custom numFmts block
// is written.
TEST_F(XLSXProvider, BuiltInDateFormatsWithoutTheGridsFormats) {
  auto p = Make("dates.xlsx", 3, 1);
  p->ApplyOptions(TcxProviderOptions{false});
  p->PutDateTime(0, 0, 45121.0);
  p->PutDateTime(1, 0, 45121.5);
  p->PutDateTime(2, 0, 0.5);
  p->PutDisplayFormat(0, 0, TcxDisplayFormatKind::DateTime, "yyyy");  // not taken: the setting is off
  p->Finish();
  const std::string styles = Parts("dates.xlsx")["xl/styles.xml"].Data;
  for (const char* id : {"numFmtId=\"14\"", "numFmtId=\"22\"", "numFmtId=\"21\""})
    EXPECT_NE(styles.find(id), std::string::npos) << id;
  EXPECT_EQ(styles.find("<numFmts"), std::string::npos);
}

TEST_F(XLSXProvider, MergedAreasKeepTheirStyle) {
  auto p = Make("merge.xlsx", 3, 3);
  // Copies the default style, so the bold style differs from it only in the font style.
  TcxExportCellStyle bold = *p->StyleAt(0);
  bold.FontStyle = cfsBold;
  const int boldIndex = p->AddStyle(bold);
  p->PutText(0, 0, "band");
  // The arguments run column, row, row count, column count. One row of three columns from A1 gives
  // the area A1:C1.
  p->ApplyMergedStyle(0, 0, 1, 3, boldIndex);
  p->ApplyStyleIndex(1, 0, 0);  // a cell of the area: stays
  // Two rows by one column from A2 gives A2:A3.
  p->MergeCells(0, 1, 2, 1);
  p->MergeCells(2, 2, 5, 5);    // cut to the grid: one cell, no area
  // The cell C1 took the area's bold style.
  EXPECT_EQ(p->CellStyleAt(2, 0)->FontStyle, cfsBold);
  p->Finish();
  const std::string sheet = Sheet("merge.xlsx");
  EXPECT_NE(sheet.find("<mergeCells count=\"2\"><mergeCell ref=\"A1:C1\"/><mergeCell ref=\"A2:A3\"/></mergeCells>"),
            std::string::npos)
      << sheet;
  // 13 is the length of `<c r="A1" s="`. The comparison takes the first two characters of each
  // style index and expects A1 and B1 to carry the same style.
  const size_t a = sheet.find("<c r=\"A1\" s=\""), b = sheet.find("<c r=\"B1\" s=\"");
  ASSERT_NE(a, std::string::npos);
  EXPECT_EQ(sheet.substr(a + 13, 2), sheet.substr(b + 13, 2));
  EXPECT_NE(Parts("merge.xlsx")["xl/styles.xml"].Data.find("<b/>"), std::string::npos);
}

TEST_F(XLSXProvider, OutlineLevelsFoldRowsUnderTheirGroupRow) {
  // DefineRowOutlineLevel takes the first row, a row count and a level.
  auto p = Make("outline.xlsx", 1, 6);
  p->DefineRowOutlineLevel(1, 2, 1);
  p->DefineRowOutlineLevel(3, 2, 9);   // deeper than a sheet folds: 7
  p->DefineRowOutlineLevel(5, 4, 2);   // cut at the last row
  p->DefineRowOutlineLevel(0, 1, 0);   // level 0: nothing
  p->Finish();
  const std::string sheet = Sheet("outline.xlsx");
  // summaryBelow="0" puts each group's summary row above it, and sheetPr must come before
  // dimension in the sheet.
  EXPECT_NE(sheet.find("<sheetPr><outlinePr summaryBelow=\"0\"/></sheetPr><dimension"), std::string::npos) << sheet;
  // The sheet's outlineLevelRow is the deepest level left after the cap, 7.
  EXPECT_NE(sheet.find("outlineLevelRow=\"7\""), std::string::npos);
  // Row 1 was given level 0, so it carries no outlineLevel attribute.
  EXPECT_NE(sheet.find("<row r=\"1\">"), std::string::npos);
  for (const char* row : {"<row r=\"2\" outlineLevel=\"1\">", "<row r=\"3\" outlineLevel=\"1\">",
                          "<row r=\"4\" outlineLevel=\"7\">", "<row r=\"5\" outlineLevel=\"7\">",
                          "<row r=\"6\" outlineLevel=\"2\">"})
    EXPECT_NE(sheet.find(row), std::string::npos) << row;
}

TEST_F(XLSXProvider, SharedStringsWhenAsked) {
  auto p = Make("shared.xlsx", 2, 2);
  p->SetSharedStrings(true);
  p->PutText(0, 0, "a<b");
  // The leading and trailing spaces make this shared string need xml:space="preserve".
  p->PutText(1, 0, " x ");
  p->PutText(0, 1, "a<b");
  p->PutDouble(1, 1, 2.5);
  p->Finish();
  auto parts = Parts("shared.xlsx");
  const std::string sheet = parts["xl/worksheets/sheet1.xml"].Data;
  EXPECT_EQ(sheet.find("inlineStr"), std::string::npos);
  // Each text cell names its text's place in the table: A1 and A2 the same.
  for (const char* cell : {"<c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>", "<c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c>",
                           "<c r=\"A2\" s=\"1\" t=\"s\"><v>0</v></c>", "<c r=\"B2\" s=\"1\"><v>2.5</v></c>"})
    EXPECT_NE(sheet.find(cell), std::string::npos) << cell << "\n" << sheet;
  // count is every text cell (3). uniqueCount is the distinct texts (2), numbered in the order
  // first written, so the repeated "a<b" is index 0 both times.
  EXPECT_NE(parts["xl/sharedStrings.xml"].Data.find(
                "count=\"3\" uniqueCount=\"2\"><si><t>a&lt;b</t></si><si><t xml:space=\"preserve\"> x </t></si></sst>"),
            std::string::npos)
      << parts["xl/sharedStrings.xml"].Data;
  // The table is declared both as a content type and as a workbook relation.
  EXPECT_NE(parts["[Content_Types].xml"].Data.find("/xl/sharedStrings.xml"), std::string::npos);
  EXPECT_NE(parts["xl/_rels/workbook.xml.rels"].Data.find("Target=\"sharedStrings.xml\""), std::string::npos);
  // Inline by default: no table.
  auto q = Make("inline.xlsx", 1, 1);
  q->PutText(0, 0, "a");
  q->Finish();
  auto inlineParts = Parts("inline.xlsx");
  EXPECT_EQ(inlineParts.count("xl/sharedStrings.xml"), 0u);
  EXPECT_EQ(inlineParts["[Content_Types].xml"].Data.find("sharedStrings"), std::string::npos);
}

TEST_F(XLSXProvider, LongTextsCountAgainstTheRowBudget) {
  // 5,000 rows of one 1,000-byte text under a 256 KiB budget: the texts
  // count, so the window holds the margin above the last row (1,024 rows)
  // and about the budget's worth more, not thousands of rows of texts.
  const int rows = 5000;
  auto p = Make("texts.xlsx", 1, rows, size_t(256) << 10);
  // The last character cycles with the row. Row 5000 (r = 4999) ends in 'a' + 4999 % 26 = 'a' + 7,
  // so the last row's text can be checked exactly.
  for (int r = 0; r < rows; ++r) p->PutText(0, r, std::string(999, 'a') + char('a' + r % 26));
  // Most of the 5,000 rows must have left memory for the spool before Finish.
  EXPECT_GT(p->Rows().RowsSpooled(), 3000);
  EXPECT_LT(p->Rows().RowsInMemory(), 1024u + 600u);
  p->Finish();
  const std::string sheet = Sheet("texts.xlsx");
  EXPECT_NE(sheet.find("<row r=\"5000\"><c r=\"A5000\" s=\"1\" t=\"inlineStr\"><is><t>" + std::string(999, 'a') +
                       char('a' + (rows - 1) % 26) + "</t>"),
            std::string::npos);
}

TEST_F(XLSXProvider, NoOutlineWithoutLevels) {
  auto p = Make("flat.xlsx", 1, 2);
  p->Finish();
  const std::string sheet = Sheet("flat.xlsx");
  // Without any levels, neither the sheetPr element nor any outline attribute is written.
  EXPECT_EQ(sheet.find("outline"), std::string::npos);
  EXPECT_EQ(sheet.find("sheetPr"), std::string::npos);
}

TEST_F(XLSXProvider, CutsAreReportedAfterTheFileIsInPlace) {
  struct TCase {
    int Cols, Rows;
    size_t TextLength;
    const char* Message;
  };
  // Four cases: two columns over the limit, one row over, a text past 32,767 characters, and one
  // of exactly 32,767, which is not cut and not reported. The reported counts come from the grid's
  // size.
  const TCase cases[] = {
      {cxXLSXMaxColumns + 2, 1, 10, "超出MS Excel工作表的范围, 有 0 行和 2 列未导出"},
      {1, cxXLSXMaxRows + 1, 10, "超出MS Excel工作表的范围, 有 1 行和 0 列未导出"},
      {1, 1, 40000, "有 1 个单元格的文本超过32767个字符, 只导出了前32767个字符"},
      {1, 1, 32767, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cols);
    // Removes the last case's output so each case reads only its own file.
    std::filesystem::remove(Path("cut.xlsx"));
    auto p = Make("cut.xlsx", c.Cols, c.Rows);
    p->PutText(0, 0, std::string(c.TextLength, 'x'));
    // These cells lie at the first row and column past the limits. They are dropped whatever the
    // grid's size and do not change the reported counts.
    p->PutText(0, cxXLSXMaxRows, "last");  // beyond the limits: left out
    p->PutText(cxXLSXMaxColumns, 0, "last");
    if (c.Message) {
      try {
        // Finish throws its report only after the file is written, so the sheet is still read
        // below in every case.
        p->Finish();
        ADD_FAILURE() << "no report";
      } catch (const EcxExportData& e) {
        EXPECT_EQ(e.Message(), c.Message);
      }
    } else {
      p->Finish();
    }
    const std::string sheet = Sheet("cut.xlsx");
    // The 40,000-character text keeps 32,767 characters; shorter texts keep all of theirs.
    const size_t kept = std::min(c.TextLength, size_t(32767));
    EXPECT_NE(sheet.find("<t>" + std::string(kept, 'x') + "</t>"), std::string::npos);
    EXPECT_EQ(sheet.find(std::string(kept + 1, 'x')), std::string::npos);
    EXPECT_EQ(sheet.find("last"), std::string::npos);
    // The dimension covers the grid as cut to the limits, from A1 to the last kept column and row.
    const int rows = std::min(c.Rows, cxXLSXMaxRows), cols = std::min(c.Cols, cxXLSXMaxColumns);
    EXPECT_NE(sheet.find("<dimension ref=\"A1:" + ColumnName(cols - 1) + std::to_string(rows) + "\"/>"),
              std::string::npos);
  }
}

// The same cells written with every row held and with a tiny window: the
// spooled rows, and those written to again after they were spooled, come
// out the same.
TEST_F(XLSXProvider, SpooledRowsComeBackTheSame) {
  // Fills both providers the same way. Column 0 and row 0 are red, every fifth row's third column
  // is turned red, and later writes reach rows that are spooled by then.
  auto fill = [](TcxXLSXExportProvider& p) {
    TcxExportCellStyle red = *p.StyleAt(0);
    red.BrushStyle = cbsSolid;
    red.BrushBkColor = 0x0000FF;
    const int redIndex = p.AddStyle(red);
    // The base fill with an outline: rows share their style sequences.
    for (int r = 0; r < 6000; ++r)
      for (int c = 0; c < 4; ++c) p.ApplyStyleIndex(c, r, c == 0 || r == 0 ? redIndex : 0);
    for (int r = 0; r < 6000; ++r) {
      p.PutValue(0, r, Variant(int32_t(r)));
      // Rows whose index is a multiple of 7 get a suffix: row 5999 (5999 = 7 × 857) has it, row
      // 5998 does not.
      p.PutText(1, r, "row " + std::to_string(r) + (r % 7 ? "" : " \xE5\x90\x88"));
      if (r % 5 == 0) p.ApplyStyleIndex(2, r, redIndex);
    }
    // A second sweep over every row: each comes back from the spool and
    // goes there again.
    for (int r = 0; r < 6000; ++r) p.PutValue(3, r, Variant(r * 0.5));
    // Back over rows spooled by now.
    p.PutText(3, 10, "late");
    p.ApplyMergedStyle(2, 20, 3, 2, redIndex);
    // Row 15's third column was made red by the every-fifth-row rule (15 % 5 == 0). Its style must
    // come back from the spool.
    EXPECT_EQ(p.CellStyleAt(2, 15)->BrushStyle, cbsSolid);
  };
  auto held = Make("held.xlsx", 4, 6000);
  fill(*held);
  // Under the 64 MiB default budget no row leaves memory.
  EXPECT_EQ(held->Rows().RowsSpooled(), 0);
  held->Finish();
  auto spooled = Make("spooled.xlsx", 4, 6000, 16 * 1024);
  fill(*spooled);
  EXPECT_GT(spooled->Rows().RowsSpooled(), 3000);
  EXPECT_LT(spooled->Rows().RowsInMemory(), 2000u);  // the margin above the last row written, and a few
  spooled->Finish();
  const std::string a = Sheet("held.xlsx"), b = Sheet("spooled.xlsx");
  // The two sheets must match byte for byte, which shows that spooling changes nothing written.
  EXPECT_EQ(a, b);
  auto cell = [&a](const std::string& ARef) {
    // The closing quote in the search keeps "D11" from matching "D110".
    const size_t at = a.find("<c r=\"" + ARef + "\"");
    return at == std::string::npos ? std::string() : a.substr(at, a.find("</c>", at) + 4 - at);
  };
  EXPECT_NE(cell("D11").find("t=\"inlineStr\"><is><t>late</t></is></c>"), std::string::npos) << cell("D11");
  EXPECT_NE(cell("B5999").find("<t>row 5998</t>"), std::string::npos);
  EXPECT_NE(cell("B6000").find("<t>row 5999 \xE5\x90\x88</t>"), std::string::npos);
  EXPECT_NE(cell("A6000").find("<v>5999</v>"), std::string::npos);
  EXPECT_NE(cell("D6000").find("<v>2999.5</v>"), std::string::npos);
}

TEST_F(XLSXProvider, TargetStaysUntilFinish) {
  FDir.Write("old.xlsx", "old contents");
  {
    auto p = Make("old.xlsx", 1, 1);
    p->PutText(0, 0, "new");
  }  // freed without Finish
  // A provider freed without Finish leaves the existing target unchanged.
  EXPECT_EQ(ReadFile(Path("old.xlsx")), "old contents");
  auto p = Make("old.xlsx", 1, 1);
  p->PutText(0, 0, "new");
  p->Finish();
  EXPECT_NE(Sheet("old.xlsx").find("<t>new</t>"), std::string::npos);
  // A provider finishes only once; a second Finish throws.
  EXPECT_THROW(p->Finish(), EcxExportData);
}

TEST(XLSXParts, ColumnAndSheetNames) {
  EXPECT_EQ(ColumnName(0), "A");
  EXPECT_EQ(ColumnName(25), "Z");
  EXPECT_EQ(ColumnName(26), "AA");
  // Columns are named in base 26 without a zero digit. The 26 single letters and 676 double
  // letters end at index 701 with ZZ, so 702 starts AAA.
  EXPECT_EQ(ColumnName(701), "ZZ");
  EXPECT_EQ(ColumnName(702), "AAA");
  EXPECT_EQ(ColumnName(16383), "XFD");
  EXPECT_EQ(SheetName("a[b]:c*d?e/f\\g"), "a_b__c_d_e_f_g");
  // Surrounding apostrophes are dropped.
  EXPECT_EQ(SheetName("'quoted'"), "quoted");
  // An empty name becomes Sheet1.
  EXPECT_EQ(SheetName(""), "Sheet1");
  EXPECT_EQ(SheetName(std::string(40, 'x')), std::string(31, 'x'));
  // 31 UTF-16 units: a character beyond the BMP takes two and is not split.
  EXPECT_EQ(SheetName(std::string(30, 'x') + "\xF0\x9F\x98\x80"), std::string(30, 'x'));
}

}  // namespace
}  // namespace kv::xlsx
