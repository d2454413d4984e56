// The word processor's command set on the in-memory document, and the
// OpenDocument package of a table that the office service imports.
#include <gtest/gtest.h>

#include "platform/office/WordDocument.h"
#include "platform/office/WordOdt.h"
#include "platform/office/WordProcessor.h"
#include "platform/system/LittleEndian.h"

namespace kv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Types a block of paragraphs and turns it into a row the way the Word
// export does.
void Row(TWordDocument& ADoc, const std::string& ABlock, int ACount) {
  ADoc.Insert(ABlock);
  ADoc.LineUp(ACount, ACount);
  ADoc.TextToTable(0, ACount);
  ADoc.LineDown(ACount + 1, 0);
}

TEST(WordDocument, RowsTypedBelowATableJoinIt) {
  TWordDocument doc;
  Row(doc, "a\rb\r", 2);
  Row(doc, "1\r2\r", 2);
  Row(doc, "3\r\r", 2);
  ASSERT_EQ(doc.Items().size(), 2u);
  ASSERT_TRUE(doc.Items()[0].IsTable);
  EXPECT_EQ(doc.Items()[0].Table.Rows, (Rows{{"a", "b"}, {"1", "2"}, {"3", ""}}));
  EXPECT_FALSE(doc.Items()[1].IsTable);
  EXPECT_EQ(doc.CursorLine(), 3);  // on the last, empty paragraph
  EXPECT_EQ(doc.LineCount(), 4);
}

TEST(WordDocument, ParagraphsAndSelections) {
  TWordDocument doc;
  doc.Insert("one\r\ntwo\nthree");  // three paragraphs, the cursor after "three"
  EXPECT_EQ(doc.LineCount(), 3);
  EXPECT_EQ(doc.CursorLine(), 2);
  doc.LineUp(5, 0);  // stops at the first line
  EXPECT_EQ(doc.CursorLine(), 0);
  doc.Insert(">");  // typed at the kept column (the end of "one")
  EXPECT_EQ(doc.Items()[0].Text, "one>");
  doc.LineDown(1, 1);  // selects from the end of "one>" into "two"
  doc.TextToTable(0, 1);
  ASSERT_TRUE(doc.Items()[0].IsTable);
  EXPECT_EQ(doc.Items()[0].Table.Rows, (Rows{{"one>"}, {"two"}}));
  EXPECT_EQ(doc.Items()[1].Text, "three");
  // Rows converted right above a table of as many columns join it in front.
  TWordDocument above;
  above.Insert("x\ry\r");
  above.LineUp(1, 1);
  above.TextToTable(0, 1);  // "y" alone
  above.LineUp(5, 0);
  above.LineDown(0, 1);
  above.TextToTable(0, 1);  // "x" joins the table below it
  ASSERT_EQ(above.Tables().size(), 1u);
  EXPECT_EQ(above.Tables()[0]->Rows, (Rows{{"x"}, {"y"}}));
}

TEST(WordDocument, CommandsItCannotCarryOutRaise) {
  TWordDocument doc;
  Row(doc, "a\r", 1);
  doc.LineUp(1, 0);  // onto the table row
  EXPECT_THROW(doc.Insert("x"), EOleException);
  EXPECT_THROW(doc.TextToTable(0, 1), EOleException);
  EXPECT_THROW(doc.LineUp(-1, 0), EOleException);
  TWordDocument fresh;
  EXPECT_THROW(fresh.TextToTable(1, 2), EOleException);
  EXPECT_THROW(fresh.TextToTable(0, 0), EOleException);
}

// The content of the package (its entries are stored, so the XML lies in
// the package as it is).
TEST(WordOdt, CellTextsKeptExactly) {
  TWordTable table;
  table.Columns = 2;
  table.Rows = {{"a<b>&\"c\"", "\xE4\xB8\x80\v\xE4\xBA\x8C"}, {" a  b ", "x\ty"}, {"", "p\x01q"}};
  const std::string package = WordTableOdt(table);
  auto cell = [](const std::string& AText) {
    return "office:value-type=\"string\"><text:p text:style-name=\"P\">" + AText + "</text:p>";
  };
  for (const std::string& want : {cell("a&lt;b&gt;&amp;&quot;c&quot;"),
                                  cell("\xE4\xB8\x80<text:line-break/>\xE4\xBA\x8C"),
                                  cell("<text:s/>a <text:s/>b<text:s/>"), cell("x<text:tab/>y"), cell(""),
                                  cell("pq")})
    EXPECT_NE(package.find(want), std::string::npos) << want;
  // What XML cannot carry never reaches the package: control characters
  // go, noncharacters and broken UTF-8 become U+FFFD.
  table.Rows = {{std::string("n\0u\al", 5), "\xEF\xBF\xBE|\xFF|\xED\xB0\x80"}};
  const std::string hostile = WordTableOdt(table);
  EXPECT_NE(hostile.find(cell("nul")), std::string::npos);
  EXPECT_NE(hostile.find(cell("\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD")), std::string::npos);
}

// Pictures go into the package and into their cells, at their size or
// smaller when their column is narrower.
TEST(WordOdt, PicturesGoIntoThePackageAndTheirCells) {
  const std::string header = "BM" + std::string(12, '\0') + "\x28" + std::string(3, '\0');
  auto bmp = [&](int AWidth, int AHeight) {
    std::string b = header;
    for (int v : {AWidth, AHeight})
      for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
    return b + std::string(30, '\0');
  };
  std::vector<TWordPicture> pictures = {{bmp(96, 48), 96, 48}, {bmp(2000, 10), 2000, 10}, {bmp(5, 5), 5, 5}};
  int w = 0, h = 0;
  ASSERT_TRUE(WordBitmapSize(pictures[1].Bitmap, w, h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(2000, 10));
  EXPECT_FALSE(WordBitmapSize("BM", w, h));
  TWordTable table;
  table.Columns = 2;
  table.Rows = {{"pic", "note"}, {WordPictureMark(0), "a" + WordPictureMark(1) + "b"}};
  const std::string package = WordTableOdt(table, pictures);
  EXPECT_NE(package.find("svg:width=\"2.540cm\" svg:height=\"1.270cm\""), std::string::npos);
  EXPECT_NE(package.find("xlink:href=\"Pictures/0.bmp\""), std::string::npos);
  EXPECT_NE(package.find("manifest:full-path=\"Pictures/1.bmp\" manifest:media-type=\"image/bmp\""),
            std::string::npos);
  EXPECT_NE(package.find(">a<draw:frame"), std::string::npos);
  // The unused picture is not in the package; the wide one is scaled down.
  EXPECT_EQ(package.find("Pictures/2.bmp"), std::string::npos);
  EXPECT_EQ(package.find("svg:width=\"52.917cm\""), std::string::npos);
  EXPECT_NE(package.find(pictures[0].Bitmap), std::string::npos);
}

// A picture is a mark inside a text; typed text cannot make one.
TEST(WordDocument, PicturesAreMarksTypedTextCannotForge) {
  const std::string bitmap = "BM" + std::string(12, '\0') + "\x0C" + std::string(3, '\0') + std::string("\x07\0\x03\0", 4) +
                             std::string(8, '\0');
  TWordDocument doc;
  doc.Insert("a\x01" "0\x01" "b");
  doc.InsertPicture(bitmap);
  doc.Insert("c\r");
  EXPECT_EQ(doc.Items()[0].Text, "a0b" + WordPictureMark(0) + "c");
  ASSERT_EQ(doc.Pictures().size(), 1u);
  EXPECT_EQ(std::make_pair(doc.Pictures()[0].Width, doc.Pictures()[0].Height), std::make_pair(7, 3));
  EXPECT_THROW(doc.InsertPicture("GIF89a"), EOleException);
  std::vector<std::string> pieces;
  ForEachWordPiece(
      "x\x01" "12\x01y\x01z\x01\x01" "3", [&](const std::string& t) { pieces.push_back("t:" + t); },
      [&](size_t i) { pieces.push_back("p:" + std::to_string(i)); });
  EXPECT_EQ(pieces, (std::vector<std::string>{"t:x", "p:12", "t:y\x01z\x01\x01" "3"}));
}

TEST(WordOdt, ColumnsAsWideAsTheirTextsWithinBounds) {
  TWordTable table;
  table.Columns = 3;
  table.Rows = {{"id", "name", "note"}, {"1", "\xE8\x9E\xBA\xE4\xB8\x9D\xE5\x88\x80", std::string(200, 'x')}};
  const std::string package = WordTableOdt(table);
  auto width = [&](int AColumn) {
    const std::string key = "style:name=\"C" + std::to_string(AColumn) + "\"";
    const size_t at = package.find("style:column-width=\"", package.find(key));
    return std::stod(package.substr(at + 20));
  };
  // "id" at the least share (3), three wide characters (6), 200 characters at the most (20).
  EXPECT_NEAR(width(0) / width(1), 3.0 / 6.0, 1e-3);
  EXPECT_NEAR(width(2) / width(1), 20.0 / 6.0, 1e-3);
  EXPECT_NEAR(width(0) + width(1) + width(2), 17.0, 1e-2);
}

TEST(WordOdt, PackageIsAStoredZipWithItsMediaTypeFirst) {
  const std::string zip = StoredZip({{"a.txt", "123456789"}, {"b", ""}});
  ASSERT_GE(zip.size(), 30u);
  EXPECT_EQ(zip.substr(0, 4), std::string("PK\x03\x04"));
  EXPECT_EQ(GetU32(zip.data() + 14), 0xCBF43926u);  // the CRC-32 check value of "123456789"
  EXPECT_EQ(GetU32(zip.data() + 18), 9u);
  EXPECT_EQ(zip.substr(30, 5), "a.txt");
  EXPECT_EQ(zip.substr(35, 9), "123456789");
  // The end record: two entries, its directory right behind the data.
  const size_t end = zip.size() - 22;
  EXPECT_EQ(GetU32(zip.data() + end), 0x06054B50u);
  EXPECT_EQ(GetU16(reinterpret_cast<const uint8_t*>(zip.data()) + end + 10), 2);
  const uint32_t directory = GetU32(zip.data() + end + 16);
  EXPECT_EQ(GetU32(zip.data() + directory), 0x02014B50u);

  TWordTable table;
  table.Columns = 1;
  table.Rows = {{"x"}};
  const std::string package = WordTableOdt(table);
  EXPECT_EQ(package.substr(30, 8), "mimetype");
  EXPECT_EQ(package.substr(38, 39), "application/vnd.oasis.opendocument.text");
}

}  // namespace
}  // namespace kv
