// Loading the header and content bitmaps into a banded view's styles.
#include "library/ViewStyleBitmaps.h"

#include <initializer_list>

#include "gridpack/BandedTableView.h"
#include "platform/system/Files.h"

namespace kv {

namespace {

// Loads AFileName into the bitmap of the style of slot AIndex, when the slot
// has a style.
void LoadSlotBitmap(const TcxGridBandedTableViewStyles& AStyles, int AIndex, const char* AFileName) {
  if (TcxStyle* style = AStyles.GetStyle(AIndex)) style->Bitmap()->LoadFromFile(AFileName);
}

}  // namespace

void SetViewStyleBitmaps(TcxGridBandedTableView* AView) {
  if (!AView) return;
  const TcxGridBandedTableViewStyles& styles = *AView->Styles();
  if (FileExists(HeaderBitmapFile)) LoadSlotBitmap(styles, TcxGridTableViewStyles::vsHeader, HeaderBitmapFile);
  if (!FileExists(ContentBitmapFile)) return;
  for (const int slot : std::initializer_list<int>{TcxGridTableViewStyles::vsContent, TcxGridTableViewStyles::vsFooter,
                                                   TcxGridTableViewStyles::vsBackground})
    LoadSlotBitmap(styles, slot, ContentBitmapFile);
}

}  // namespace kv
