// A word processor table as an HTML page: the office service hands the
// office a whole table at once in this form (its own HTML import builds the
// table far faster than row-by-row calls across the process boundary).
#pragma once

#include <string>

#include "platform/WordDocument.h"

namespace kv {

// A UTF-8 HTML page holding ATable: one row per table row, one cell per
// cell, columns of equal width across the page, thin borders.  Cell texts
// are escaped; a "\v" becomes a line break.
std::string WordTableHtml(const TWordTable& ATable);

// False for a cell text that an HTML import would not read back exactly:
// leading, trailing or repeated spaces, tabs, control characters other than
// the line break "\v", or a line break at either end or next to a space.
// Such cells are set one by one after the import.
bool HtmlCarriesCellText(const std::string& AText);

}  // namespace kv
