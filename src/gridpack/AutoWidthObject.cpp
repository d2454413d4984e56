// The auto-width distribution.
#include "gridpack/AutoWidthObject.h"

#include <cstdint>

#include "platform/system/Exceptions.h"

namespace kv {

int TcxAutoWidthObject::AddItem(int AWidth) {
  FItems.push_back({AWidth < 0 ? 0 : AWidth, 0});
  return Count() - 1;
}

const TcxAutoWidthItem& TcxAutoWidthObject::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

void TcxAutoWidthObject::Calculate() {
  if (FItems.empty()) return;
  auto counted = [](const TcxAutoWidthItem& AItem) {
    return static_cast<int64_t>(AItem.Width > 0 ? AItem.Width : cxAutoWidthDefaultWidth);
  };
  int64_t total = 0;
  bool anyAutomatic = false;
  for (const TcxAutoWidthItem& item : FItems) {
    total += counted(item);
    anyAutomatic = anyAutomatic || item.Width == 0;
  }
  // Who may change: the automatic items while the fixed ones fit beside
  // them, else every item.
  const bool allResize = !anyAutomatic || total > FAvailableWidth;
  int64_t fixedTotal = 0, resizedTotal = 0;
  for (const TcxAutoWidthItem& item : FItems) {
    if (allResize || item.Width == 0)
      resizedTotal += counted(item);
    else
      fixedTotal += item.Width;
  }
  const int64_t room = FAvailableWidth - fixedTotal;  // >= 0: fixed items fit when not all resize
  int64_t done = 0, given = 0;
  for (TcxAutoWidthItem& item : FItems) {
    if (!allResize && item.Width > 0) {
      item.AutoWidth = item.Width;
      continue;
    }
    done += counted(item);
    const int64_t upTo = (room * done * 2 + resizedTotal) / (resizedTotal * 2);  // rounded share so far
    item.AutoWidth = static_cast<int>(upTo - given);
    given = upTo;
  }
}

}  // namespace kv
