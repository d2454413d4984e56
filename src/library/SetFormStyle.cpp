// The exported function SetFormStyle: the walk over a form's own components
// that gives grids their export menu, data-bound banded table views their
// style bitmaps and tiled-bitmap panels their picture.
#include <typeinfo>

#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "library/Exports.h"
#include "library/KvPanel.h"
#include "library/LibraryStartup.h"
#include "library/ViewStyleBitmaps.h"
#include "platform/system/Files.h"

using namespace kv;

namespace {

// The panel picture, looked up without a folder like the view bitmaps.
constexpr const char* PanelBitmapFile = "panel.bmp";

void StylePanel(TKvPanel& APanel) {
  if (!FileExists(PanelBitmapFile)) return;
  // A host that dropped the panel's bitmap gets a new one rather than a crash.
  if (!APanel.Bitmap) APanel.Bitmap = std::make_unique<TBitmap>();
  APanel.Bitmap->LoadFromFile(PanelBitmapFile);
}

}  // namespace

extern "C" KV_EXPORT void KV_STDCALL SetFormStyle(void* AComponent) {
  StartKvPublic();
  auto* form = static_cast<TComponent*>(AComponent);
  if (!form) return;
  // The count is read once; only the form's own components are visited, each
  // by its exact class (descendants do not match).  Errors end the walk.
  const int count = form->ComponentCount();
  for (int i = 0; i < count; ++i) {
    TComponent* component = form->Components(i);
    const std::type_info& type = typeid(*component);
    if (type == typeid(TcxGrid)) {
      static_cast<TcxGrid*>(component)->BuildExportMenu();
    } else if (type == typeid(TcxGridDBBandedTableView)) {
      SetViewStyleBitmaps(static_cast<TcxGridDBBandedTableView*>(component));
    } else if (type == typeid(TKvPanel)) {
      StylePanel(*static_cast<TKvPanel*>(component));
    }
  }
}
