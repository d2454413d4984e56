// The fixed parts of the .xlsx package and the names its worksheet uses:
// content types, relationships, workbook, document properties; column
// letters and the sheet's name.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace kv::xlsx {

// "A" for column 0, "Z", "AA", ... "XFD" for column 16,383.
std::string ColumnName(int ACol);
// A worksheet name from a text (the target's file name): the characters a
// sheet name cannot hold ([ ] : * ? / \) as "_", no leading or trailing
// apostrophe, at most 31 UTF-16 units (cut at a character), "Sheet1" for an
// empty result.
std::string SheetName(std::string_view AText);

// AWithSharedStrings: the package holds xl/sharedStrings.xml.
std::string ContentTypesPart(bool AWithSharedStrings = false);
std::string PackageRelationshipsPart();
// The workbook with its one sheet.
std::string WorkbookPart(std::string_view ASheetName);
std::string WorkbookRelationshipsPart(bool AWithSharedStrings = false);
// Document properties: the creation time (UTC) and the application.
std::string CorePropertiesPart(std::time_t ACreated);
std::string AppPropertiesPart(std::string_view ASheetName);

}  // namespace kv::xlsx
