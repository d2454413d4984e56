// A word processor table as an OpenDocument text package.
#include "platform/WordOdt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/system/ZipWriter.h"

namespace kv {

namespace {

// Bounds of a column's share, in text widths (an ASCII character 1, a wider
// character 2), so that short columns stay readable and long texts wrap.
constexpr int MinColumnShare = 3;
constexpr int MaxColumnShare = 20;
// The table's width before the office fits it between the page margins.
constexpr double TableWidthCm = 17.0;

bool IsXmlIllegal(unsigned char c) { return c < 0x20 && c != '\t' && c != '\v'; }

// The width of a text's longest line: ASCII characters 1, others 2.
int TextWidth(const std::string& AText) {
  int longest = 0, line = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    if (c == '\v') {
      line = 0;
      continue;
    }
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    line += c < 0x80 ? 1 : 2;
    longest = std::max(longest, line);
  }
  return longest;
}

// Appends a cell's text as paragraph content: markup escaped, each space
// that would be collapsed or dropped (first, last, after another space or a
// line break) as a space element, tabs and line breaks as their elements.
void AppendCellText(std::string& AOut, const std::string& AText) {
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
        const bool plain = i > 0 && i + 1 < AText.size() && AText[i - 1] != ' ' && AText[i - 1] != '\v' &&
                           AText[i - 1] != '\t' && AText[i + 1] != '\v';
        AOut += plain ? " " : "<text:s/>";
        break;
      }
      default:
        if (!IsXmlIllegal(static_cast<unsigned char>(c))) AOut += c;
    }
  }
}

std::string ContentXml(const TWordTable& ATable) {
  const int columns = std::max(ATable.Columns, 1);
  std::vector<int> shares(static_cast<size_t>(columns), MinColumnShare);
  for (const auto& row : ATable.Rows)
    for (size_t c = 0; c < row.size() && c < shares.size(); ++c)
      shares[c] = std::max(shares[c], std::min(TextWidth(row[c]), MaxColumnShare));
  int total = 0;
  for (int s : shares) total += s;

  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">\n"
      "<office:automatic-styles>\n";
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties "
                "style:width=\"%.3fcm\" table:align=\"left\"/></style:style>\n",
                TableWidthCm);
  xml += buffer;
  for (int c = 0; c < columns; ++c) {
    std::snprintf(buffer, sizeof buffer,
                  "<style:style style:name=\"C%d\" style:family=\"table-column\"><style:table-column-properties "
                  "style:column-width=\"%.3fcm\"/></style:style>\n",
                  c, TableWidthCm * shares[static_cast<size_t>(c)] / total);
    xml += buffer;
  }
  xml +=
      "<style:style style:name=\"B\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:padding=\"0.05cm\" fo:border=\"0.5pt solid #000000\"/></style:style>\n"
      "</office:automatic-styles>\n<office:body><office:text>\n"
      "<table:table table:name=\"Table1\" table:style-name=\"T\">";
  for (int c = 0; c < columns; ++c) xml += "<table:table-column table:style-name=\"C" + std::to_string(c) + "\"/>";
  xml += "\n";
  size_t cells = 0;
  for (const auto& row : ATable.Rows) cells += row.size();
  xml.reserve(xml.size() + cells * 110);
  for (const auto& row : ATable.Rows) {
    xml += "<table:table-row>";
    for (int c = 0; c < columns; ++c) {
      xml += "<table:table-cell table:style-name=\"B\" office:value-type=\"string\"><text:p>";
      if (static_cast<size_t>(c) < row.size()) AppendCellText(xml, row[static_cast<size_t>(c)]);
      xml += "</text:p></table:table-cell>";
    }
    xml += "</table:table-row>\n";
  }
  xml += "</table:table>\n</office:text></office:body></office:document-content>\n";
  return xml;
}

}  // namespace

std::string StoredZip(const std::vector<TZipEntry>& AEntries) {
  // Stored entries: the office reads the media type first and uncompressed.
  std::string out;
  TZipStringSink sink(out);
  TZipWriter zip(sink);
  for (const TZipEntry& entry : AEntries) zip.AddEntry(entry.Name, entry.Data, TZipMethod::Stored);
  zip.Finish();
  return out;
}

std::string WordTableOdt(const TWordTable& ATable) {
  static const char* const manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\">\n"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
      "</manifest:manifest>\n";
  // The media type comes first and stored, as the package format asks.
  return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                    {"content.xml", ContentXml(ATable)},
                    {"META-INF/manifest.xml", manifest}});
}

bool OdtCarriesCellText(const std::string& AText) {
  for (char c : AText)
    if (IsXmlIllegal(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace kv
