// The HTML writer: page head, style rules, the table and its cells.
#include "writers/html/HTMLExportProvider.h"

#include "export/core/ExportHelpers.h"
#include "export/core/ExportRegistry.h"
#include "export/core/ExportStyleManager.h"
#include "platform/system/ByteSet.h"
#include "platform/system/CodePage.h"
#include "platform/system/Files.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"
#include "platform/system/SysUtils.h"
#include "writers/textfamily/CodePageOutput.h"
#include "writers/textfamily/HtmlXmlTxtRoutines.h"

namespace kv {

namespace {

// ALIGN values by AlignText (0 left, 1 center, 2 right).
const char* const kAlignValues[] = {"\"LEFT\"", "\"CENTER\"", "\"RIGHT\""};

// Appends LineBreaksToBR(EscapeHtmlText(AText)); text without markup
// characters or line breaks is appended as it is.
void AppendHtmlText(std::string& AOut, std::string_view AText) {
  static constexpr TByteSet kMarkup("<>&\"\r\n");
  // Text without '<', '>', '&', a double quote, a CR or an LF needs neither escaping nor break
  // conversion, so it skips both copies.
  if (!kMarkup.AnyIn(AText))
    AOut.append(AText);
  else
    AOut += LineBreaksToBR(EscapeHtmlText(AText));
}

}  // namespace

std::string TcxHTMLExportProvider::PageHead(const std::string& ATitle, const std::string& ACharsetName) {
  std::string head;
  head += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
  head += "\r\n";
  head += "<HTML>\r\n";
  head += "<HEAD>\r\n";
  head += "<TITLE>";
  head += EscapeHtmlText(ATitle);
  head += "</TITLE>\r\n";
  head += "<META http-equiv=\"content-type\" content=\"text/html; charset=";
  head += ACharsetName;
  head += "\">\r\n";
  // The head ends inside an open STYLE block and comment. OutputStyles writes the rules there, and
  // WritePage closes the block with "--></STYLE>".
  head += "<STYLE TYPE=\"text/css\"><!--\r\n";
  return head;
}

void TcxHTMLExportProvider::DoFinish() {
  // The page and its pictures replace the old ones only once complete.
  TReplacingFiles output;
  // The page is written under the name AddFile returns. The image folder is registered with the
  // same replacement, so both move into place together.
  const std::string pageName = output.AddFile(TargetFileName());
  output.AddFolder(ImageFolderName(TargetFileName()));
  WritePage(pageName);
  // Commit runs only after WritePage returns. An exception from writing leaves the old page and
  // folder in place.
  output.Commit();
}

void TcxHTMLExportProvider::WritePage(const std::string& AFileName) {
  // Several TcxCodePageOutput objects write to this one stream in turn. Each is flushed before the
  // next one writes, so the parts reach the file in call order.
  TFileStream file(AFileName, fmCreate);
  {
    TcxCodePageOutput out(file);
    // The declared charset is the name of the system code page.
    out << PageHead(TargetFileName(), CodePageName(SystemCodePage()));
    out.Flush();
  }
  OutputStyles(file);
  {
    TcxCodePageOutput out(file);
    out << "--></STYLE>\r\n"
        << "</HEAD>\r\n"
        << "<BODY>\r\n";
    out.Flush();
  }
  OutputCells(file);
  TcxCodePageOutput out(file);
  out << "</BODY>\r\n"
      << "</HTML>";
  out.Flush();
}

// --- styles ---

std::string TcxHTMLExportProvider::StyleText(const TcxExportCellStyle& AStyle) {
  static const char* const kWidthNames[] = {
      " border-left-width: ", " border-top-width: ", " border-right-width: ", " border-bottom-width: "};
  static const char* const kColorNames[] = {
      " border-left-color: ", " border-top-color: ", " border-right-color: ", " border-bottom-color: "};
  std::string text = " border-style: solid;";
  // A style with font size 1 gets no padding; every other style gets padding 3.
  text += AStyle.FontSize == 1 ? "padding:0px;" : " padding:3;";
  // A side without a border of its own is written as width 0, black.
  for (int side = 0; side < 4; ++side) {
    const TcxExportCellBorder& border = AStyle.CellBorders[static_cast<size_t>(side)];
    text += kWidthNames[side];
    text += std::to_string(border.IsDefault ? 0 : border.Width);
    text += ';';
  }
  for (int side = 0; side < 4; ++side) {
    const TcxExportCellBorder& border = AStyle.CellBorders[static_cast<size_t>(side)];
    text += kColorNames[side];
    text += CssRgb(border.IsDefault ? 0 : border.Color);
    text += ';';
  }
  text += " font-family: '";
  text += CssEscape(AStyle.FontNameText());
  text += "';";
  text += " mso-font-charset: " + std::to_string(AStyle.FontCharset) + ";";
  if (AStyle.FontStyle & cfsBold) text += " font-weight: bold;";
  if (AStyle.FontStyle & cfsItalic) text += " font-style: italic;";
  // Underline takes precedence over strike-out, so only one text-decoration is written.
  if (AStyle.FontStyle & cfsUnderline)
    text += " text-decoration: underline;";
  else if (AStyle.FontStyle & cfsStrikeOut)
    text += " text-decoration: line-through;";
  text += " font-size: " + std::to_string(AStyle.FontSize) + "pt;";
  text += " color: " + CssRgb(AStyle.FontColor) + ";";
  // The last declaration has no semicolon; OutputStyles closes the rule with the brace.
  text += " background-color: " + CssRgb(AStyle.BrushBkColor);
  return text;
}

void TcxHTMLExportProvider::PrepareEmptyCellsWithNested() {
  PrepareEmptyCells();
  // Nested tables are prepared recursively, so every nested cell's empty cells are prepared before
  // the styles are counted and written.
  for (const auto& [cell, content] : FNestedCaches) {
    if (auto* html = dynamic_cast<TcxHTMLExportProvider*>(content.get()))
      html->PrepareEmptyCellsWithNested();
    else if (auto* store = dynamic_cast<TcxCustomHtmlXmlTXTExportProvider*>(content.get()))
      store->PrepareEmptyCells();
  }
}

void TcxHTMLExportProvider::OutputStyles(TStream& AStream) {
  PrepareEmptyCellsWithNested();
  TcxCodePageOutput out(AStream);
  // Characters the code page cannot hold are written as CSS escapes inside the style rules.
  out.SetUnmappable(TcxCodePageOutput::umCssEscape);
  // The count is taken only after preparing, so rules are written for every style that exists
  // after the empty cells are prepared.
  const int count = SharedStyles().StyleCount();
  for (int n = 0; n < count; ++n)
    out << ".Style" << n << " {" << StyleText(*StyleAt(n)) << "}"
        << "\r\n\r\n";
  out.Flush();
}

// --- cells ---

void TcxHTMLExportProvider::OutputCells(TStream& AStream) {
  PrepareEmptyCells();
  const int cols = ColumnCount(), rows = RowCount();
  const std::string folder = ExtractFilePath(TargetFileName());
  TcxCodePageOutput out(AStream);

  int64_t tableWidth = 0;
  // The table width is the sum of all column widths, totalled in 64 bits.
  for (int col = 0; col < cols; ++col) tableWidth += ColumnWidth(col);
  out << "<TABLE BORDER=\"0\" CELLSPACING=\"0\" WIDTH=\"" << tableWidth << "\">\r\n";
  out << "<TR>\r\n";
  // A first row of zero-height empty cells carries the column widths for the whole table.
  for (int col = 0; col < cols; ++col)
    out << "<TD"
        << " WIDTH=\"" << ColumnWidth(col) << "\""
        << " HEIGHT=\"0\">"
        << "</TD>\r\n";
  out << "</TR>"
      << "\r\n";

  for (int row = 0; row < rows; ++row) {
    out << "<TR>\r\n";
    for (int col = 0; col < cols; ++col) OutputCell(col, row, folder, out);
    out << "</TR>\r\n";
    // The output is flushed row by row when its buffer is full, so the whole table is never held
    // in memory at once.
    out.FlushIfFull();
  }
  out << "</TABLE>\r\n";
  out.Flush();
}

void TcxHTMLExportProvider::OutputCell(int ACol, int ARow, const std::string& AFolder, TcxCodePageOutput& AOut) {
  const TcxCellView item = Cell(ACol, ARow);
  // A cell covered by another cell's merge writes no TD at all.
  if (item.Covered) return;
  const TcxExportCellStyle& style = StyleOf(item.StyleNo);

  AOut << "<TD";
  if (item.Merged) {
    if (item.MergeColumns > 1) AOut << " COLSPAN=" << item.MergeColumns;
    if (item.MergeRows > 1) AOut << " ROWSPAN=" << item.MergeRows;
  }
  // Only alignments up to catRight index kAlignValues (0 to 2). Any higher value writes no ALIGN
  // attribute.
  if (style.AlignText <= catRight) AOut << " ALIGN=" << kAlignValues[style.AlignText];
  AOut << " CLASS=\"Style" << item.StyleNo << "\"";
  AOut << " HEIGHT=\"" << RowHeight(ARow) << "px\""
       << ">";

  // The text length before the content is recorded so the code below can tell whether the content
  // added anything.
  const size_t contentStart = AOut.Text.size();
  if (std::shared_ptr<IcxCellInternalCache> nested = CellContent(ACol, ARow)) {
    // The text so far must reach the stream before the nested table.
    AOut.Flush();
    // The nested table writes straight to the stream, after the text flushed just above.
    nested->OutputCells(AOut.Stream());
    AOut << "&nbsp";
  } else if (item.ValueKind == vkGraphic) {
    // The picture is saved in the page's folder, and the cell holds the markup SaveImageFile
    // returns.
    AOut << SaveImageFile(AFolder, item.Buffer.View(), true);
  } else {
    FCellText.clear();
    // FCellText is reused as a buffer between cells. Nothing is appended when AppendCellValueText
    // reports no value.
    if (AppendCellValueText(ACol, ARow, FCellText)) AppendHtmlText(AOut.Text, FCellText);
    // When no value text was added, the cell holds "&nbsp" instead of staying empty.
    if (AOut.Text.size() == contentStart) AOut << "&nbsp";
  }
  AOut << "</TD>\r\n";
}

void RegisterHTMLExportProvider() {
  TcxExport::RegisterProvider(TcxExportProviderClass::Of<TcxHTMLExportProvider>("TcxHTMLExportProvider"));
}

}  // namespace kv
