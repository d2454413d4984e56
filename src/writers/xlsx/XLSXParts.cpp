// The fixed parts of the .xlsx package.
#include "writers/xlsx/XLSXParts.h"

#include "writers/xlsx/XLSXStyles.h"

namespace kv::xlsx {

namespace {

// The XML declaration that starts every part built here.
constexpr const char* XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Escapes through AppendXmlText into a fresh string, so sheet names can go into an attribute value
// (WorkbookPart) or element text (AppPropertiesPart).
std::string Escaped(std::string_view AText) {
  std::string out;
  AppendXmlText(out, AText);
  return out;
}

}  // namespace

// Bijective base 26: each pass takes (n - 1) % 26 as the last letter and moves on with (n - 1) /
// 26. For ACol 27, n = 28 gives 'B', then n = 1 gives 'A', so the result is "AB". For ACol 25, n =
// 26 gives just "Z". A negative ACol gives an empty string.
std::string ColumnName(int ACol) {
  std::string name;
  for (int n = ACol + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

// Walks the text one UTF-8 character at a time, counting UTF-16 units, so a 4-byte character costs
// 2. It stops before any character that would pass 31 units, so the cut never splits a character.
std::string SheetName(std::string_view AText) {
  std::string out;
  size_t units = 0;
  for (size_t i = 0; i < AText.size();) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    // The character's byte length comes from its lead byte: 1 below 0x80, 2 for 110xxxxx, 3 for
    // 1110xxxx, otherwise 4.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    // A sequence cut short at the end of the text is copied as far as it goes rather than read
    // past the end.
    n = std::min(n, AText.size() - i);
    const size_t u = n == 4 ? 2 : 1;
    // For example, with 30 units used, a 4-byte character (2 units) ends the name, while a 1-byte
    // one still fits.
    if (units + u > 31) break;
    units += u;
    // Only single-byte characters are replaced: control characters and the listed forbidden ones
    // each become "_".
    if (n == 1 && (c < 0x20 || std::string_view("[]:*?/\\").find(static_cast<char>(c)) != std::string_view::npos))
      out += '_';
    else
      out.append(AText.substr(i, n));
    i += n;
  }
  while (!out.empty() && out.front() == '\'') out.erase(out.begin());
  while (!out.empty() && out.back() == '\'') out.pop_back();
  // Apostrophes are trimmed after the cut, so a name of only apostrophes also falls back to
  // "Sheet1".
  return out.empty() ? "Sheet1" : out;
}

// The shared-strings override is inserted only with the flag, which has to match the flag given to
// WorkbookRelationshipsPart so that every relationship target has a declared content type.
std::string ContentTypesPart(bool AWithSharedStrings) {
  const char* sharedStrings =
      AWithSharedStrings ? "<Override PartName=\"/xl/sharedStrings.xml\" "
                           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                         : "";
  // The leading std::string lets the joined literals and the sharedStrings pointer be appended
  // with +.
  return std::string(XmlHead) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>" +
         sharedStrings +
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "<Override PartName=\"/docProps/app.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
         "</Types>\n";
}

// rId1 to rId3 point to the workbook and the two property parts that ContentTypesPart declares.
std::string PackageRelationshipsPart() {
  return std::string(XmlHead) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
         "Target=\"docProps/app.xml\"/>"
         "</Relationships>\n";
}

// The sheet's r:id "rId1" has to name the worksheet relationship written by
// WorkbookRelationshipsPart.
std::string WorkbookPart(std::string_view ASheetName) {
  return std::string(XmlHead) +
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<bookViews><workbookView/></bookViews><sheets><sheet name=\"" +
         Escaped(ASheetName) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>\n";
}

// rId1 and rId2 are always the worksheet and the styles. rId3 exists only with shared strings.
std::string WorkbookRelationshipsPart(bool AWithSharedStrings) {
  const char* sharedStrings =
      AWithSharedStrings ? "<Relationship Id=\"rId3\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                           "Target=\"sharedStrings.xml\"/>"
                         : "";
  return std::string(XmlHead) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/>" +
         sharedStrings + "</Relationships>\n";
}

// The creation and modification times get the same UTC stamp. The format gives 20 characters,
// which fits the 32-byte buffer.
std::string CorePropertiesPart(std::time_t ACreated) {
  std::tm utc{};
  gmtime_r(&ACreated, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(XmlHead) +
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
         stamp + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp +
         "</dcterms:modified></cp:coreProperties>\n";
}

// The vector size of 1 matches the single sheet whose escaped name it lists.
std::string AppPropertiesPart(std::string_view ASheetName) {
  return std::string(XmlHead) +
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
         "<Application>KvPublic</Application>"
         "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>" +
         Escaped(ASheetName) + "</vt:lpstr></vt:vector></TitlesOfParts></Properties>\n";
}

}  // namespace kv::xlsx
