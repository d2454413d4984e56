// The auto-width distribution of the grid pack: fits a set of widths into an
// available width.
//
// Items added with a width keep it when they can; items of width 0 count as
// 20 pixels and take whatever room the others leave.  When every item has a
// width, or the available width is less than the total, every item is
// resized in proportion to its width.  The widths given back always add up to
// the available width exactly (rounding errors are carried from item to
// item, so no item is off by more than one pixel from its exact share).
#pragma once

#include <vector>

namespace kv {

// The width an item of width 0 counts as.
constexpr int cxAutoWidthDefaultWidth = 20;

struct TcxAutoWidthItem {
  int Width = 0;      // the width asked for (0: automatic)
  int AutoWidth = 0;  // the width given, set by Calculate
};

class TcxAutoWidthObject {
 public:
  // AAvailableWidth below 0 counts as 0.
  explicit TcxAutoWidthObject(int AAvailableWidth) : FAvailableWidth(AAvailableWidth < 0 ? 0 : AAvailableWidth) {}

  int AvailableWidth() const { return FAvailableWidth; }
  // A new item asking for AWidth (below 0 counts as 0); its index is the
  // number of items added before it.
  int AddItem(int AWidth);
  int Count() const { return static_cast<int>(FItems.size()); }
  const TcxAutoWidthItem& Items(int AIndex) const;  // list-index error when out of range

  // Sets every item's AutoWidth.
  void Calculate();

 private:
  int FAvailableWidth;
  std::vector<TcxAutoWidthItem> FItems;
};

}  // namespace kv
