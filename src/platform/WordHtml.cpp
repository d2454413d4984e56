// A word processor table as an HTML page.
#include "platform/WordHtml.h"

namespace kv {

namespace {

void AppendEscaped(std::string& AOut, const std::string& AText) {
  for (char c : AText) {
    switch (c) {
      case '&': AOut += "&amp;"; break;
      case '<': AOut += "&lt;"; break;
      case '>': AOut += "&gt;"; break;
      case '"': AOut += "&quot;"; break;
      // "\v" becomes "<br>" so that line breaks inside a cell survive the import.
      case '\v': AOut += "<br>"; break;
      default: AOut += c;
    }
  }
}

}  // namespace

std::string WordTableHtml(const TWordTable& ATable) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "</head><body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n";
  // A Columns value of zero or less is treated as one, which avoids dividing by zero below.
  int columns = ATable.Columns > 0 ? ATable.Columns : 1;
  // Integer division is used: three columns give 33% each, 99% in all.
  std::string col = "<col width=\"" + std::to_string(100 / columns) + "%\">";
  for (int c = 0; c < columns; ++c) html += col;
  html += "\n";
  size_t cells = 0;
  for (const auto& row : ATable.Rows) cells += row.size();
  // This reserve is only a size hint of about 24 bytes of tags per cell.
  html.reserve(html.size() + cells * 24);
  for (const auto& row : ATable.Rows) {
    html += "<tr>";
    // Each row writes its own number of cells and is not padded to Columns.
    for (const std::string& cell : row) {
      html += "<td>";
      AppendEscaped(html, cell);
      html += "</td>";
    }
    html += "</tr>\n";
  }
  html += "</table>\n</body></html>\n";
  return html;
}

bool HtmlCarriesCellText(const std::string& AText) {
  if (AText.empty()) return true;
  auto isBlank = [](char c) { return c == ' ' || c == '\v'; };
  if (isBlank(AText.front()) || isBlank(AText.back())) return false;
  for (size_t i = 0; i < AText.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(AText[i]);
    // Control characters other than "\v", tabs included, are rejected.
    if (c < 0x20 && c != '\v') return false;
    // Two blanks in a row are rejected, as in "a  b" or "a \vb".
    if (i > 0 && isBlank(AText[i]) && isBlank(AText[i - 1])) return false;
  }
  return true;
}

}  // namespace kv
