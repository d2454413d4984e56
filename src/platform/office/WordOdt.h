// A word processor table as an OpenDocument text package: the office service
// hands the office a whole table at once in this form (its own import builds
// the table far faster than row-by-row calls across the process boundary,
// and, unlike an HTML page, with the column widths given here).
#pragma once

#include <string>
#include <vector>

#include "platform/office/WordDocument.h"

namespace kv {

// The bytes of an OpenDocument text file (a ZIP package of stored entries)
// holding ATable and nothing else: one row per table row, one cell per cell,
// thin borders, the table across the page between its margins, each column
// as wide as its longest text asks (within bounds) relative to the others.
// Cell texts are kept exactly: spaces, tabs and "\v" line breaks included;
// characters XML cannot carry are left out (see OdtCarriesCellText).
std::string WordTableOdt(const TWordTable& ATable);

// False for a cell text with a character an XML document cannot carry
// (control characters other than the tab and the line break "\v"): such
// cells are set one by one after the import.
bool OdtCarriesCellText(const std::string& AText);

// A ZIP archive of stored (uncompressed) entries, in the order given.
struct TZipEntry {
  std::string Name;
  std::string Data;
};
std::string StoredZip(const std::vector<TZipEntry>& AEntries);

}  // namespace kv
