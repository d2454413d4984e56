// Style bitmaps of banded table views: the pictures "header.bmp" (column
// headers) and "content.bmp" (data cells, footer and background) from the
// current directory, loaded into the styles the view's areas use.
#pragma once

namespace kv {

class TcxGridBandedTableView;

// The file names, looked up without a folder (so in the current directory
// at the time of the call).
inline constexpr const char* HeaderBitmapFile = "header.bmp";
inline constexpr const char* ContentBitmapFile = "content.bmp";

// When "header.bmp" exists, loads it into the Bitmap of the style of the
// view's Header slot (15); then, when "content.bmp" exists, loads it, read
// once per slot, into the Bitmaps of the styles of the Content (1), Footer
// (9) and Background (0) slots, in that order.  The style of a slot is the
// one assigned to it, else the style sheet's; a slot with neither is
// skipped.  The pictures go into the style objects, so every view sharing a
// style shows them.  A missing file is skipped; a file that is not a bitmap
// raises EInvalidGraphic (and stops the routine where it is).  A null view
// does nothing.
void SetViewStyleBitmaps(TcxGridBandedTableView* AView);

}  // namespace kv
