// Helpers shared by the UI service implementations.
#include "platform/ui/UIService.h"

namespace kv {

int DefaultMessageBoxAnswer(int AFlags) {
  // Only the button bits decide the answer, so icons are ignored: MB_YESNO | MB_ICONQUESTION
  // (0x24) masks to 0x04 and gives IDNO.
  switch (AFlags & 0x0F) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDOK;
  }
}

std::string FilterDescription(const std::string& AFilter) {
  std::string out;
  size_t start = 0;
  // Pieces between bars alternate display text and mask, so only even-numbered pieces are kept,
  // and empty ones are skipped: "A|*.a|B|*.b" gives "A, B".
  for (int part = 0; start <= AFilter.size(); ++part) {
    size_t bar = AFilter.find('|', start);
    std::string piece = AFilter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (part % 2 == 0 && !piece.empty()) out += (out.empty() ? "" : ", ") + piece;
    // A text without any bar is one piece, returned as it is.
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace kv
