// The word processor's command set on the in-memory document, and the HTML
// form of a table that the office service imports.
#include <gtest/gtest.h>

#include "platform/WordDocument.h"
#include "platform/WordHtml.h"
#include "platform/WordProcessor.h"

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

TEST(WordHtml, CellsEscapedAndLineBreaks) {
  TWordTable table;
  table.Columns = 2;
  table.Rows = {{"a<b>&\"c\"", "一\v二"}, {"", "x"}};
  std::string html = WordTableHtml(table);
  EXPECT_NE(html.find("<tr><td>a&lt;b&gt;&amp;&quot;c&quot;</td><td>一<br>二</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td></td><td>x</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
}

TEST(WordHtml, CellsHtmlCannotCarryExactly) {
  const struct {
    const char* Text;
    bool Carried;
  } cases[] = {{"", true},        {"a b", true},     {"一\v二", true},  {" a", false}, {"a ", false},
               {"a  b", false},   {"a\tb", false},   {"\va", false},    {"a\v", false}, {"a \vb", false},
               {"a\x01", false}, {"中文 text", true}};
  for (const auto& c : cases) EXPECT_EQ(HtmlCarriesCellText(c.Text), c.Carried) << c.Text;
}

}  // namespace
}  // namespace kv
