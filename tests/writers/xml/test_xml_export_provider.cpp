// The XML writer: the document and the stylesheet byte for byte, style and
// cell attributes, character references, the dots pass, pictures, nested
// LINES, the declared code page and the characters XML does not allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "export/core/Export.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Streams.h"
#include "writers/text/TextWritersSupport.h"
#include "writers/xml/XMLExportProvider.h"
#include "writers/xml/XMLStylesheet.h"

namespace kv {
namespace {

using testing::TScratchDir;

using testing::PlainStyle;

// The four border elements PlainStyle gives every style, in the order left, up, right, down, each
// ending in CR LF.
const std::string kPlainBorders =
    "<BORDER_LEFT IsDefault=\"False\" Width=\"1\" Color=\"rgb(160,160,160)\"/>\r\n"
    "<BORDER_UP IsDefault=\"False\" Width=\"1\" Color=\"rgb(160,160,160)\"/>\r\n"
    "<BORDER_RIGHT IsDefault=\"False\" Width=\"1\" Color=\"rgb(160,160,160)\"/>\r\n"
    "<BORDER_DOWN IsDefault=\"False\" Width=\"1\" Color=\"rgb(160,160,160)\"/>\r\n";

// The code-page scope makes the system code page 936 in every test, so documents declare GBK.
// TearDown turns character references back on after a test turns them off.
class XMLExportProvider : public ::testing::Test {
 protected:
  void SetUp() override { EnsureExportEngine(); }
  void TearDown() override { SetUnicodeRefsEnabled(true); }
  TSystemCodePageScope FCodePage{936};

  // Targets "data.xml" by default, so the document's title is "data" and its stylesheet is
  // "data.xsl".
  std::shared_ptr<TcxXMLExportProvider> Make(const std::string& AName = "data.xml") {
    auto p = TcxCustomExportProvider::Create<TcxXMLExportProvider>(FFolder.File(AName));
    p->DefineDefaultStyle(PlainStyle());
    return p;
  }
  // The dots pass, then the LINES element.
  static std::string Lines(TcxXMLExportProvider& AProvider) {
    TMemoryStream stream;
    AProvider.OutputCells(stream);
    EXPECT_EQ(stream.Data(), "") << "the first call only runs the dots pass";
    AProvider.OutputCells(stream);
    return stream.Data();
  }
  // The cell lines after the width line, without the LINES end tag.
  static std::string Rows(TcxXMLExportProvider& AProvider) {
    std::string lines = Lines(AProvider);
    // 9 is the length of "</LINE>\r\n", which ends the first LINE holding the column widths.
    size_t start = lines.find("</LINE>\r\n") + 9;
    return lines.substr(start, lines.rfind("</LINES>") - start);
  }
  // The text of the single cell of a 1 x 1 provider holding AText.
  std::string CellText(const std::string& AText, int ACharset = 0) {
    auto p = Make();
    p->DefineGrid(1, 1, true);
    TcxExportCellStyle style = PlainStyle();
    style.FontCharset = static_cast<uint32_t>(ACharset);
    p->ApplyStyle(0, 0, style);
    p->PutText(0, 0, AText);
    const std::string rows = Rows(*p);
    // Takes the text between the '>' that closes the cell's start tag after StyleClass and
    // "</CELL>".
    const size_t open = rows.find('>', rows.find("StyleClass=")) + 1;
    return rows.substr(open, rows.find("</CELL>") - open);
  }
  TScratchDir FFolder;
};

TEST_F(XMLExportProvider, TwoColumnsThreeRowsDocumentByteForByte) {
  auto p = Make();
  p->DefineGrid(2, 3, true);
  p->DefineColumnWidth(0, 40);
  p->DefineColumnWidth(1, 60);
  p->PutText(0, 0, "Name");
  p->PutInteger(1, 0, 5);
  p->PutDouble(0, 1, 1.5);
  p->PutText(0, 2, "a&b");
  p->MergeCells(0, 2, 1, 2);
  p->Finish();

  // The attributes both styles share; they differ only in FontColor.
  const std::string style =
      " AlignText=\"Center\" CellPadding=\"0px\" FontName=\"Tahoma\" FontCharset=\"0\" Bold=\"False\""
      " Italic=\"False\" Underline=\"False\" StrikeOut=\"False\"";
  // Only the empty cell gets styles of its own: a reduced style with font size 1, and its dot,
  // whose font colour equals the background. Written cells keep StyleClass -1. "Name" has only
  // safe characters and is written as it is. "a&b" holds one that is not, so every character
  // becomes a reference. The merged last row spans 40 + 60 = 100.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
      "<?xml-stylesheet type=\"text/xsl\" href=\"data.xsl\"?>\r\n"
      "<CACHE>\r\n"
      "<TITLE>&#100;&#97;&#116;&#97;</TITLE>\r\n"
      "<STYLES>\r\n"
      // the reduced style of the empty cell
      "<STYLE Id=\"0\"" +
      style +
      " FontColor=\"rgb(0,0,0)\" FontSize=\"1\" BrushStyle=\"Solid\" BrushBkColor=\"rgb(255,255,255)\""
      " BrushFgColor=\"rgb(0,0,0)\">\r\n" +
      kPlainBorders +
      "</STYLE>\r\n"
      // its dot coloured like the background
      "<STYLE Id=\"1\"" +
      style +
      " FontColor=\"rgb(255,255,255)\" FontSize=\"1\" BrushStyle=\"Solid\" BrushBkColor=\"rgb(255,255,255)\""
      " BrushFgColor=\"rgb(0,0,0)\">\r\n" +
      kPlainBorders +
      "</STYLE>\r\n"
      "</STYLES>\r\n"
      "<LINES ColCount=\"2\" RowCount=\"3\">\r\n"
      "<LINE>\r\n<CELL Width=\"40\" Height=\"0\">\r\n</CELL>\r\n<CELL Width=\"60\" Height=\"0\">\r\n</CELL>\r\n"
      "</LINE>\r\n"
      "<LINE>\r\n<CELL Width=\"40\" Align=\"center\" StyleClass=\"-1\">Name</CELL>\r\n"
      "<CELL Width=\"60\" Align=\"center\" StyleClass=\"-1\">5</CELL>\r\n</LINE>"
      "<LINE>\r\n<CELL Width=\"40\" Align=\"center\" StyleClass=\"-1\">1.5</CELL>\r\n"
      "<CELL Width=\"60\" Align=\"center\" StyleClass=\"1\">.</CELL>\r\n</LINE>"
      "<LINE>\r\n<CELL Width=\"100\" Align=\"center\" ColSpan=\"2\" StyleClass=\"-1\">&#97;&#38;&#98;</CELL>\r\n"
      "</LINE></LINES></CACHE>";
  EXPECT_EQ(ReadFileBytes(FFolder.File("data.xml")), expected);
  // The stylesheet is written beside the document under the same name with the .xsl extension.
  EXPECT_EQ(p->StylesheetName(), Utf8ToUtf16(FFolder.File("data.xsl")));
  EXPECT_EQ(ReadFileBytes(FFolder.File("data.xsl")), XMLStylesheetText());
}

TEST_F(XMLExportProvider, StylesheetIsAFixedTextOf121Lines) {
  // The text itself is compared with the written file above and judged by
  // xsltproc in the readers' tests; here only its documented frame.
  const std::string& text = XMLStylesheetText();
  // The stylesheet has exactly 121 newlines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 121);
  EXPECT_EQ(text.find("<?xml version=\"1.0\"?>"), 0u);
  EXPECT_NE(text.find("<xsl:template match=\"CACHE\">"), std::string::npos);
  // 19 is the length of "</xsl:stylesheet>\r\n", so the text ends with it.
  EXPECT_EQ(text.substr(text.size() - 19), "</xsl:stylesheet>\r\n");
}

TEST_F(XMLExportProvider, StyleAttributes) {
  struct Case {
    const char* what;
    std::function<void(TcxExportCellStyle&)> change;
    std::string expected;
  };
  const std::string tail =
      " FontCharset=\"0\" Bold=\"False\" Italic=\"False\" Underline=\"False\" StrikeOut=\"False\""
      " FontColor=\"rgb(0,0,0)\" FontSize=\"8\" BrushStyle=\"Solid\" BrushBkColor=\"rgb(255,255,255)\""
      " BrushFgColor=\"rgb(0,0,0)\"";
  // CellPadding is " 3" at the plain font size and "0px" at font size 1. An alignment or brush
  // with no name gives an empty attribute. Any name holding a character outside the safe set, such
  // as a Chinese font name, is written as references, while a name with only a space stays plain.
  const std::vector<Case> cases = {
      {"plain", [](auto&) {}, "AlignText=\"Center\" CellPadding=\" 3\" FontName=\"Tahoma\"" + tail},
      {"left", [](auto& s) { s.AlignText = catLeft; },
       "AlignText=\"Left\" CellPadding=\" 3\" FontName=\"Tahoma\"" + tail},
      {"right, font size 1",
       [](auto& s) {
         s.AlignText = catRight;
         s.FontSize = 1;
       },
       "AlignText=\"Right\" CellPadding=\"0px\" FontName=\"Tahoma\" FontCharset=\"0\" Bold=\"False\" Italic=\"False\""
       " Underline=\"False\" StrikeOut=\"False\" FontColor=\"rgb(0,0,0)\" FontSize=\"1\" BrushStyle=\"Solid\""
       " BrushBkColor=\"rgb(255,255,255)\" BrushFgColor=\"rgb(0,0,0)\""},
      {"unknown alignment and brush, all font bits, Chinese font name, colours",
       [](auto& s) {
         s.AlignText = 7;
         s.BrushStyle = 5;
         s.FontStyle = cfsBold | cfsItalic | cfsUnderline | cfsStrikeOut;
         s.SetFontName("宋体");
         s.FontCharset = 134;
         s.FontColor = RGB(1, 2, 3);
         s.BrushBkColor = RGB(4, 5, 6);
         s.BrushFgColor = RGB(7, 8, 9);
       },
       "AlignText=\"\" CellPadding=\" 3\" FontName=\"&#23435;&#20307;\" FontCharset=\"134\" Bold=\"True\""
       " Italic=\"True\" Underline=\"True\" StrikeOut=\"True\" FontColor=\"rgb(1,2,3)\" FontSize=\"8\""
       " BrushStyle=\"\" BrushBkColor=\"rgb(4,5,6)\" BrushFgColor=\"rgb(7,8,9)\""},
      {"clear brush, font name with a space",
       [](auto& s) {
         s.BrushStyle = cbsClear;
         s.SetFontName("MS Sans Serif");
       },
       "AlignText=\"Center\" CellPadding=\" 3\" FontName=\"MS Sans Serif\" FontCharset=\"0\" Bold=\"False\""
       " Italic=\"False\" Underline=\"False\" StrikeOut=\"False\" FontColor=\"rgb(0,0,0)\" FontSize=\"8\""
       " BrushStyle=\"Clear\" BrushBkColor=\"rgb(255,255,255)\" BrushFgColor=\"rgb(0,0,0)\""},
  };
  for (const Case& c : cases) {
    TcxExportCellStyle s = PlainStyle();
    c.change(s);
    EXPECT_EQ(TcxXMLExportProvider::StyleAttributes(s), c.expected) << c.what;
  }
}

TEST_F(XMLExportProvider, AFontNameCannotBreakOutOfTheStylesheetsStyleRules) {
  // The stylesheet copies FontName into the page's STYLE element unquoted.
  TcxExportCellStyle s = PlainStyle();
  // A name that tries to close the page's STYLE element and open a script.
  s.SetFontName("x'}</STYLE><script>alert(5)</script><STYLE>{");
  const std::string text = TcxXMLExportProvider::StyleAttributes(s);
  // 10 is the length of `FontName="`.
  const size_t start = text.find("FontName=\"") + 10, end = text.find('"', start);
  const std::string name = text.substr(start, end - start);
  // Every markup and CSS character arrives escaped for CSS ("\" is &#92;).
  for (const char* raw : {"<", ">", "'", "}", "{", "&#60;", "&#62;", "&#39;", "&#125;"})
    EXPECT_EQ(name.find(raw), std::string::npos) << raw << " in " << name;
  EXPECT_NE(name.find("&#92;&#51;&#67;&#32;"), std::string::npos) << name;  // "\3C " for "<"
}

TEST_F(XMLExportProvider, DefaultBordersKeepTheirOwnWidthAndColour) {
  TcxExportCellStyle s = PlainStyle();
  s.CellBorders[cxBorderLeft] = {1, 5, RGB(1, 2, 3)};
  s.CellBorders[cxBorderBottom] = {0, 0, RGB(9, 9, 9)};
  // IsDefault follows the border's first field. The width and colour are written either way, and a
  // zero-width border keeps its own colour.
  EXPECT_EQ(TcxXMLExportProvider::BorderElements(s),
            "<BORDER_LEFT IsDefault=\"True\" Width=\"5\" Color=\"rgb(1,2,3)\"/>\r\n"
            "<BORDER_UP IsDefault=\"False\" Width=\"1\" Color=\"rgb(160,160,160)\"/>\r\n"
            "<BORDER_RIGHT IsDefault=\"False\" Width=\"1\" Color=\"rgb(160,160,160)\"/>\r\n"
            "<BORDER_DOWN IsDefault=\"False\" Width=\"0\" Color=\"rgb(9,9,9)\"/>\r\n");
}

TEST_F(XMLExportProvider, CellTextsAndCharacterReferences) {
  struct Case {
    const char* what;
    std::string text;
    int charset;
    std::string expected;
  };
  // Text made only of the safe set, or a lone ".", is written as it is. Any other text becomes one
  // reference per character. Tab, CR and LF are allowed; other characters XML forbids become "?".
  const std::vector<Case> cases = {
      {"safe set unchanged", "Name (1.5) x_y: a,b;c/d-e+f*g!", 0, "Name (1.5) x_y: a,b;c/d-e+f*g!"},
      {"ampersand", "a&b", 0, "&#97;&#38;&#98;"},
      {"less-than", "<", 0, "&#60;"},
      {"Chinese with its character set", "中a", 134, "&#20013;&#97;"},
      {"tab, CR and LF are allowed", "a\tb\r\nc", 0, "&#97;&#9;&#98;&#13;&#10;&#99;"},
      {"control characters XML does not allow become ?",
       std::string("a\x01"
                   "b\x0B\x1F",
                   5),
       0, "&#97;&#63;&#98;&#63;&#63;"},
      {"an embedded zero becomes ?", std::string("x\0y", 3), 0, "&#120;&#63;&#121;"},
      {"U+FFFE and U+FFFF become ?", "\xEF\xBF\xBE\xEF\xBF\xBF", 0, "&#63;&#63;"},
      {"a character beyond the BMP is one reference", "笑\xF0\x9F\x98\x80", 0, "&#31505;&#128512;"},
      {"a single dot", ".", 0, "."},
      {"each byte that is not UTF-8 is one U+FFFD", "a\xE4" "b\xC0\xAF\xED\xA0\x80", 0,
       "&#97;&#65533;&#98;&#65533;&#65533;&#65533;&#65533;&#65533;"},
      {"a sequence cut by the end", "\xE4\xB8", 0, "&#65533;&#65533;"},
      {"two-byte and four-byte characters", "\xC3\xA9\xF4\x8F\xBF\xBF", 0, "&#233;&#1114111;"},
  };
  for (const Case& c : cases) EXPECT_EQ(CellText(c.text, c.charset), c.expected) << c.what;

  // An unpaired surrogate of a wide text: the conversion to 8-bit text makes
  // it U+FFFD; given as UTF-16 directly (titles), it becomes "?".
  std::string direct;
  // Direct UTF-16 input, as titles use, turns each unpaired surrogate into "?".
  AppendXmlCharRefs(direct, std::u16string(u"\xD800x\xDC00"));
  EXPECT_EQ(direct, "&#63;&#120;&#63;");
  auto p = Make();
  p->DefineGrid(1, 1, true);
  p->ApplyStyle(0, 0, PlainStyle());
  p->PutWideText(0, 0, std::u16string(u"\xD800x"));
  const std::string rows = Rows(*p);
  EXPECT_NE(rows.find(">&#65533;&#120;</CELL>"), std::string::npos) << rows;
}

TEST_F(XMLExportProvider, ValuesAndCellAttributes) {
  auto p = Make();
  // Columns 0 and 3 have no width defined, so their cells carry no Width attribute.
  p->DefineGrid(4, 3, true);
  p->DefineColumnWidth(1, 25);
  p->DefineColumnWidth(2, 30);
  TcxExportCellStyle left = PlainStyle(), right = PlainStyle(), odd = PlainStyle();
  left.AlignText = catLeft;
  right.AlignText = catRight;
  // An alignment with no name, written as Align="".
  odd.AlignText = 9;
  p->ApplyStyle(0, 0, left);
  p->PutWideText(0, 0, u"ab");
  p->ApplyStyle(1, 0, right);
  p->PutDouble(1, 0, -0.25);
  p->ApplyStyle(2, 0, odd);
  p->PutInteger(2, 0, -12);
  p->PutText(3, 0, "x");
  p->PutText(0, 1, "v");
  p->MergeCells(0, 1, 2, 1);  // two rows, one column: no ColSpan
  p->PutText(1, 1, "w");
  p->MergeCells(1, 1, 2, 3);  // two rows, three columns
  // Each applied style gets its own StyleClass in order (0, 1, 2) while unstyled cells keep -1.
  // The second merge spans columns 1 to 3, giving Width 25 + 30 + 0 = 55. The third LINE is empty
  // because every one of its cells lies under a span.
  EXPECT_EQ(Rows(*p),
            "<LINE>\r\n"
            "<CELL Align=\"left\" StyleClass=\"0\">ab</CELL>\r\n"
            "<CELL Width=\"25\" Align=\"right\" StyleClass=\"1\">-0.25</CELL>\r\n"
            "<CELL Width=\"30\" Align=\"\" StyleClass=\"2\">-12</CELL>\r\n"
            "<CELL Align=\"center\" StyleClass=\"-1\">x</CELL>\r\n"
            "</LINE><LINE>\r\n"
            "<CELL Align=\"center\" RowSpan=\"2\" StyleClass=\"-1\">v</CELL>\r\n"
            "<CELL Width=\"55\" Align=\"center\" ColSpan=\"3\" RowSpan=\"2\" StyleClass=\"-1\">w</CELL>\r\n"
            "</LINE><LINE>\r\n"
            "</LINE>");
}

// A cell holding exactly ".", narrow or wide, a picture cell and an empty cell each become dots
// whose font colour equals their background. Only the empty cell also drops to font size 1. ".."
// is not a dot and keeps its font colour.
TEST_F(XMLExportProvider, DotsPassColoursEveryDotLikeItsBackground) {
  auto p = Make();
  p->DefineGrid(5, 1, true);
  TcxExportCellStyle green = PlainStyle();
  green.BrushBkColor = RGB(0, 200, 0);
  green.FontColor = RGB(1, 1, 1);
  for (int c = 0; c < 5; ++c) p->ApplyStyle(c, 0, green);
  TBitmap bitmap(2, 2);
  p->PutText(0, 0, ".");
  p->PutWideText(1, 0, u".");
  p->PutText(2, 0, "..");
  p->PutGraphic(3, 0, bitmap);
  // (4, 0) has no value
  const std::string rows = Rows(*p);
  EXPECT_FALSE(p->DotsPending());
  for (int c = 0; c < 5; ++c) {
    const TcxExportCellStyle& style = *p->CellStyleAt(c, 0);
    const bool dot = c != 2;
    EXPECT_EQ(style.FontColor, dot ? RGB(0, 200, 0) : RGB(1, 1, 1)) << "column " << c;
    EXPECT_EQ(style.FontSize, c == 4 ? 1 : 8) << "column " << c;
  }
  // A picture cell writes its IMAGE element followed by the dot.
  EXPECT_NE(rows.find("><IMAGE Src=\"data.images/data_0.bmp\"></IMAGE>.</CELL>\r\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find(">..</CELL>"), std::string::npos) << rows;
}

TEST_F(XMLExportProvider, PicturesAreWrittenBesideTheDocumentWithEscapedSources) {
  // No image provider may be left over from an earlier test, since pictures are numbered from 0.
  ASSERT_EQ(ImageProviderCount(), 0);
  auto p = Make("a&b.xml");
  p->DefineGrid(2, 1, true);
  TBitmap red(3, 2), blue(2, 3);
  red.Fill(RGB(255, 0, 0));
  blue.Fill(RGB(0, 0, 255));
  p->PutGraphic(0, 0, red);
  p->PutGraphic(1, 0, blue);
  p->Finish();
  const std::string document = ReadFileBytes(FFolder.File("a&b.xml"));
  // Pictures go to a folder named after the document plus ".images", numbered in the order
  // written. In Src the "&" is written as "&amp;", while the title uses character references.
  EXPECT_NE(document.find("<IMAGE Src=\"a&amp;b.images/a&amp;b_0.bmp\"></IMAGE>"), std::string::npos);
  EXPECT_NE(document.find("<IMAGE Src=\"a&amp;b.images/a&amp;b_1.bmp\"></IMAGE>"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(FFolder.File("a&b.images/a&b_0.bmp")), red.SaveToBytes());
  EXPECT_EQ(ReadFileBytes(FFolder.File("a&b.images/a&b_1.bmp")), blue.SaveToBytes());
  EXPECT_NE(document.find("<TITLE>&#97;&#38;&#98;</TITLE>"), std::string::npos);
}

TEST_F(XMLExportProvider, NestedLinesInsideTheMasterCellWithStylesFromBothDotsPasses) {
  auto master = Make();
  master->DefineGrid(2, 1, true);
  master->PutText(1, 0, "m");
  // A second provider on the same target shares the master's styles.
  auto detail = Make();  // same target: shares the styles
  detail->DefineGrid(2, 1, true);
  TcxExportCellStyle yellow = PlainStyle();
  yellow.BrushBkColor = RGB(255, 255, 0);
  detail->ApplyStyle(1, 0, yellow);  // empty: a dot on yellow
  detail->PutText(0, 0, "d");
  // Places the detail's cache in the master's first cell, so its LINES element is written inside
  // that CELL.
  master->PutCellCache(0, 0, detail);

  master->Finish();
  EXPECT_FALSE(detail->DotsPending()) << "the master's dots pass runs the detail's";
  const std::string document = ReadFileBytes(FFolder.File("data.xml"));
  yellow.FontSize = 1;
  yellow.FontColor = yellow.BrushBkColor;
  // AddStyle returns the index already held for an equal style, which is the one the detail's dots
  // pass registered.
  const int dotStyle = master->AddStyle(yellow);  // already registered by the detail's dots pass
  EXPECT_NE(document.find("<STYLE Id=\"" + std::to_string(dotStyle) + "\" " +
                          TcxXMLExportProvider::StyleAttributes(yellow) + ">"),
            std::string::npos);
  const int masterCell = master->CellItem(0, 0).StyleNo;
  // The detail's width line shows Width 0 because it defined no column widths.
  EXPECT_NE(document.find("<LINE>\r\n<CELL Align=\"center\" StyleClass=\"" + std::to_string(masterCell) +
                          "\"><LINES ColCount=\"2\" RowCount=\"1\">\r\n"
                          "<LINE>\r\n<CELL Width=\"0\" Height=\"0\">\r\n</CELL>\r\n<CELL Width=\"0\" Height=\"0\">\r\n"
                          "</CELL>\r\n</LINE>\r\n"
                          "<LINE>\r\n<CELL Align=\"center\" StyleClass=\"-1\">d</CELL>\r\n"
                          "<CELL Align=\"center\" StyleClass=\"" +
                          std::to_string(dotStyle) +
                          "\">.</CELL>\r\n</LINE></LINES></CELL>\r\n"
                          "<CELL Align=\"center\" StyleClass=\"-1\">m</CELL>\r\n</LINE></LINES></CACHE>"),
            std::string::npos)
      << document;
}

TEST_F(XMLExportProvider, DeclaredEncodingFollowsTheSystemCodePage) {
  const std::string folder = FFolder.File("导出");
  std::filesystem::create_directory(folder);
  {
    auto p = TcxCustomExportProvider::Create<TcxXMLExportProvider>(folder + "/数据.xml");
    p->DefineGrid(1, 1, true);
    p->Finish();
  }
  const std::string gbk = ReadFileBytes(folder + "/数据.xml");
  // Under code page 936 the declaration names GBK.
  EXPECT_EQ(gbk.find("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"), 0u);
  // The stylesheet beside the document by its name alone, percent-encoded UTF-8.
  EXPECT_NE(gbk.find("href=\"%E6%95%B0%E6%8D%AE.xsl\"?>"), std::string::npos) << gbk;
  EXPECT_NE(gbk.find("<TITLE>&#25968;&#25454;</TITLE>"), std::string::npos);

  // Switches to UTF-8 for the rest of this test only; the scope restores the previous code page
  // when it ends.
  TSystemCodePageScope utf8CodePage(CP_UTF8);
  {
    auto p = TcxCustomExportProvider::Create<TcxXMLExportProvider>(folder + "/u.xml");
    p->DefineGrid(1, 1, true);
    p->Finish();
  }
  const std::string utf8 = ReadFileBytes(folder + "/u.xml");
  EXPECT_EQ(utf8.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"), 0u);
  EXPECT_NE(utf8.find("href=\"u.xsl\"?>"), std::string::npos);
}

TEST_F(XMLExportProvider, TitleWithoutReferencesIsEscaped) {
  SetUnicodeRefsEnabled(false);
  auto p = Make("R&D <1>\x01.xml");
  p->DefineGrid(1, 1, true);
  p->Finish();
  const std::string document = ReadFileBytes(FFolder.File("R&D <1>\x01.xml"));
  // With references off, the title uses entities for "&", "<" and ">", and the control character
  // becomes "?".
  EXPECT_NE(document.find("<TITLE>R&amp;D &lt;1&gt;?</TITLE>"), std::string::npos);

  SetUnicodeRefsEnabled(true);
  auto q = Make("笑\xF0\x9F\x98\x80.xml");
  q->DefineGrid(1, 1, true);
  q->Finish();
  // With references on, a character beyond the BMP is one reference, not a surrogate pair.
  EXPECT_NE(ReadFileBytes(FFolder.File("笑\xF0\x9F\x98\x80.xml")).find("<TITLE>&#31505;&#128512;</TITLE>"),
            std::string::npos);
}

TEST_F(XMLExportProvider, StylesheetThatCannotBeCreatedLeavesNoDocument) {
  // A directory at the stylesheet's path makes it impossible to create.
  std::filesystem::create_directory(FFolder.File("data.xsl"));
  auto p = Make();
  p->DefineGrid(1, 1, true);
  p->PutText(0, 0, "x");
  // The failure throws from Finish and leaves no document behind, so no stray file is left.
  EXPECT_THROW(p->Finish(), EFCreateError);
  EXPECT_FALSE(std::filesystem::exists(FFolder.File("data.xml")));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(FFolder.Path())) ++files;
  EXPECT_EQ(files, 1u);  // the folder in the stylesheet's place, nothing more
}

TEST_F(XMLExportProvider, RegisteredAsKindThree) {
  auto created = TcxExport::CreateProvider(cxExportToXml, FFolder.File("k.xml"));
  EXPECT_NE(dynamic_cast<TcxXMLExportProvider*>(created.get()), nullptr);
  // The XML provider accepts pictures, and it is also a cell cache, which the nesting test uses.
  EXPECT_TRUE(std::dynamic_pointer_cast<IcxExportProvider>(created)->AcceptsGraphics());
  EXPECT_NE(std::dynamic_pointer_cast<IcxCellInternalCache>(created), nullptr);
}

}  // namespace
}  // namespace kv
