// Running `kvpublic paint`: the host form with its tiled-bitmap panel and
// grid, styled by the library's SetFormStyle, painted into a PNG file.
#pragma once

#include <string>

#include "app/Request.h"

namespace kv {
class TBitmap;
class TKvPanel;
}  // namespace kv

namespace kv::app {

// Height of the panel across the top of a painted form.
constexpr int PaintPanelHeight = 41;

// Loads the data ARequest names, builds the form as a desktop host holds it
// (the grid and view from ARequest.Layout or the default view; a TKvPanel
// captioned with the data's name; a style repository whose styles fill the
// view's Header, Content, Footer and Background slots that the layout leaves
// empty), expands every group row when ARequest.Expand is set, runs
// SetFormStyle on it in the current directory, paints it
// AWidth x AHeight (the panel across the top, the grid below) and writes
// ARequest.Output as PNG.  Prints one line naming the file; returns
// ExitWritten.  Raises the loaders', the layout's, the bitmaps' and the
// file's errors.
int RunPaint(const TExportRequest& ARequest, int AWidth, int AHeight);

// The same without the file: the painted form as a bitmap.
TBitmap PaintForm(const TExportRequest& ARequest, int AWidth, int AHeight);

}  // namespace kv::app
