// The cut report of the workbook writers.
#include "writers/common/WorkbookCuts.h"

#include <string>

namespace kv {

namespace {

// Replaces only the first occurrence of APlaceholder. The replaced length of 2 is the length of
// the "%1" and "%2" markers. A text without the marker is left as it is.
void Fill(std::string& AText, const char* APlaceholder, int64_t AValue) {
  size_t at = AText.find(APlaceholder);
  if (at != std::string::npos) AText.replace(at, 2, std::to_string(AValue));
}

}  // namespace

void RaiseWorkbookCutReport(int64_t ARows, int64_t ACols, int64_t ATexts) {
  std::string text;
  if (ARows > 0 || ACols > 0) {
    text = cxGetResourceString(scxWorkbookGridCut);
    Fill(text, "%1", ARows);
    Fill(text, "%2", ACols);
  }
  if (ATexts > 0) {
    std::string texts = cxGetResourceString(scxWorkbookTextCut);
    Fill(texts, "%1", ATexts);
    // The "; " separator goes in only when the grid report is already in the text, so a text-only
    // report starts with the text message itself.
    text += (text.empty() ? "" : "; ") + texts;
  }
  throw EcxExportData(text);
}

}  // namespace kv
