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
// thin borders, the table across the page between its margins with the
// column widths and font size of LayoutWordTable (WordTableLayout.h).
// Cell texts are kept exactly: spaces, tabs and "\v" line breaks included;
// what a document cannot hold is dropped or replaced as WordDocumentText
// says.  The pictures whose marks the cells hold (APictures) go into the
// package and into their cells.
std::string WordTableOdt(const TWordTable& ATable, const std::vector<TWordPicture>& APictures = {});

// A ZIP archive of stored (uncompressed) entries, in the order given.
struct TZipEntry {
  std::string Name;
  std::string Data;
};
std::string StoredZip(const std::vector<TZipEntry>& AEntries);

}  // namespace kv
