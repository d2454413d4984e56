// A word processor table as an OpenDocument text package.
#include "platform/office/WordOdt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/office/WordTableLayout.h"
#include "platform/office/WordText.h"
#include "platform/system/ZipWriter.h"

namespace kv {

namespace {

// Appends a cell's text as paragraph content: markup escaped, each space
// that would be collapsed or dropped (first, last, after another space or a
// line break) as a space element, tabs and line breaks as their elements.
void AppendCellText(std::string& AOut, const std::string& AText) {
  // Escapes markup characters and turns tabs and "\v" line breaks into their elements.
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    switch (c) {
      case '&': AOut += "&amp;"; break;
      case '<': AOut += "&lt;"; break;
      case '>': AOut += "&gt;"; break;
      case '"': AOut += "&quot;"; break;
      case '\t': AOut += "<text:tab/>"; break;
      case '\v': AOut += "<text:line-break/>"; break;
      case ' ': {
        // A space stays plain only with a non-space, non-tab, non-break character before it and
        // something other than a line break after it; "a  b" becomes "a <text:s/>b", since the
        // second space follows a space.
        const bool plain = i > 0 && i + 1 < AText.size() && AText[i - 1] != ' ' && AText[i - 1] != '\v' &&
                           AText[i - 1] != '\t' && AText[i + 1] != '\v';
        AOut += plain ? " " : "<text:s/>";
        break;
      }
      default:
        AOut += c;
    }
  }
}

// Appends a cell's content: its texts and pictures (frames anchored as
// characters, sized as the layout says).
void AppendCellContent(std::string& AOut, const std::string& ACell, const std::vector<TWordPicture>& APictures,
                       const TWordTableLayout& ALayout) {
  // Text pieces are passed through WordDocumentText before they are escaped; a mark whose index
  // has no picture is dropped.
  ForEachWordPiece(
      ACell, [&](const std::string& APiece) { AppendCellText(AOut, WordDocumentText(APiece)); },
      [&](size_t AIndex) {
        if (AIndex >= APictures.size()) return;
        const TWordPicture& picture = APictures[AIndex];
        const double scale = ALayout.PictureScale[AIndex];
        char buffer[320];
        // The frame's size is the picture's pixel size converted by PictureCm and multiplied by
        // the layout's scale for that picture; its href names the same Pictures/N.bmp entry that
        // WordTableOdt adds.
        std::snprintf(buffer, sizeof buffer,
                      "<draw:frame text:anchor-type=\"as-char\" svg:width=\"%.3fcm\" svg:height=\"%.3fcm\" "
                      "draw:z-index=\"0\"><draw:image xlink:href=\"Pictures/%zu.bmp\" xlink:type=\"simple\" "
                      "xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>",
                      PictureCm(picture.Width) * scale, PictureCm(picture.Height) * scale, AIndex);
        AOut += buffer;
      });
}

std::string ContentXml(const TWordTable& ATable, const std::vector<TWordPicture>& APictures,
                       const TWordTableLayout& ALayout) {
  // At least one column is written, even for a table that declares none.
  const int columns = std::max(ATable.Columns, 1);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">\n"
      "<office:automatic-styles>\n";
  // The styles: T carries the table width, C0..Cn-1 the column widths, P the font size and B the
  // cell border and padding.
  char buffer[200];
  std::snprintf(buffer, sizeof buffer,
                "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties "
                "style:width=\"%.3fcm\" table:align=\"left\"/></style:style>\n",
                ALayout.WidthCm);
  xml += buffer;
  for (int c = 0; c < columns; ++c) {
    std::snprintf(buffer, sizeof buffer,
                  "<style:style style:name=\"C%d\" style:family=\"table-column\"><style:table-column-properties "
                  "style:column-width=\"%.3fcm\"/></style:style>\n",
                  c, ALayout.ColumnsCm[static_cast<size_t>(c)]);
    xml += buffer;
  }
  std::snprintf(buffer, sizeof buffer,
                "<style:style style:name=\"P\" style:family=\"paragraph\"><style:text-properties "
                "fo:font-size=\"%.1fpt\" style:font-size-asian=\"%.1fpt\"/></style:style>\n",
                ALayout.FontPt, ALayout.FontPt);
  xml += buffer;
  xml +=
      "<style:style style:name=\"B\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:padding=\"0.05cm\" fo:border=\"0.5pt solid #000000\"/></style:style>\n"
      "</office:automatic-styles>\n<office:body><office:text>\n"
      "<table:table table:name=\"Table1\" table:style-name=\"T\">";
  for (int c = 0; c < columns; ++c) xml += "<table:table-column table:style-name=\"C" + std::to_string(c) + "\"/>";
  xml += "\n";
  size_t cells = 0;
  for (const auto& row : ATable.Rows) cells += row.size();
  // Reserving about 110 bytes per cell avoids repeated regrowth of the text while the rows are
  // appended.
  xml.reserve(xml.size() + cells * 110);
  for (const auto& row : ATable.Rows) {
    xml += "<table:table-row>";
    for (int c = 0; c < columns; ++c) {
      xml += "<table:table-cell table:style-name=\"B\" office:value-type=\"string\"><text:p text:style-name=\"P\">";
      // A row shorter than the column count gets empty cells, and cells beyond the column count
      // are not written.
      if (static_cast<size_t>(c) < row.size()) AppendCellContent(xml, row[static_cast<size_t>(c)], APictures, ALayout);
      xml += "</text:p></table:table-cell>";
    }
    xml += "</table:table-row>\n";
  }
  xml += "</table:table>\n</office:text></office:body></office:document-content>\n";
  return xml;
}

}  // namespace

// Every entry is stored uncompressed, in the order given, and the archive is complete only after
// Finish.
std::string StoredZip(const std::vector<TZipEntry>& AEntries) {
  // Stored entries: the office reads the media type first and uncompressed.
  std::string out;
  TZipStringSink sink(out);
  TZipWriter zip(sink);
  for (const TZipEntry& entry : AEntries) zip.AddEntry(entry.Name, entry.Data, TZipMethod::Stored);
  zip.Finish();
  return out;
}

std::string WordTableOdt(const TWordTable& ATable, const std::vector<TWordPicture>& APictures) {
  // The layout is worked out once and shared by the column styles and the picture frames.
  const TWordTableLayout layout = LayoutWordTable(ATable, APictures);
  // The pictures the table shows (each once).
  std::vector<bool> used(APictures.size(), false);
  // Only pictures that a cell's marks name, with a valid index, are packaged; a picture named
  // several times is still added once.
  for (const auto& row : ATable.Rows)
    for (const std::string& cell : row)
      ForEachWordPiece(
          cell, [](const std::string&) {},
          [&](size_t AIndex) {
            if (AIndex < used.size()) used[AIndex] = true;
          });
  std::string pictureEntries;
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i])
      pictureEntries += "<manifest:file-entry manifest:full-path=\"Pictures/" + std::to_string(i) +
                        ".bmp\" manifest:media-type=\"image/bmp\"/>\n";
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\">\n"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n" +
      pictureEntries + "</manifest:manifest>\n";
  // The media type comes first and stored, as the package format asks.
  std::vector<TZipEntry> entries = {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                    {"content.xml", ContentXml(ATable, APictures, layout)},
                                    {"META-INF/manifest.xml", manifest}};
  // Picture entries keep their document index in the name, so Pictures/3.bmp matches the href that
  // ContentXml writes for picture 3.
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i]) entries.push_back({"Pictures/" + std::to_string(i) + ".bmp", APictures[i].Bitmap});
  return StoredZip(entries);
}

}  // namespace kv
