// The grid's painter: draws a grid's active view on a canvas as the screen
// shows it, from the view's layout object (TableViewInfo.h,
// BandedTableViewInfo.h) and its style parameters.
//
// What is drawn, top to bottom, in the grid's client area (Width x Height):
//   - the view's background (Background parameters) over the whole area;
//   - the group-by box, with a header button for every grouped column;
//   - band headers (banded views) and column headers: raised buttons for the
//     standard look, flat cells with a shadow line for the others, captions
//     in their alignment, vertically centred;
//   - the rows from the first record down to the footer: group rows
//     (expand box, the row's text) and data rows (each visible column's
//     display text in its editor's alignment), the level indent of grouped
//     rows in their groups' parameters, grid lines as OptionsView says;
//   - the footer (OptionsView.Footer) at the bottom: each column's first
//     footer summary text in a cell framed in the look's footer colour.
// Every area is filled with its parameters' colour or, when they have a
// bitmap, with the bitmap tiled from the area's own top-left corner; texts
// use the parameters' font and text colour.  Not drawn: previews, detail
// views of master rows, selection and focus, the indicator's glyphs, level
// tabs; views other than table and banded table views show the background.
#pragma once

#include "gridpack/Styles.h"
#include "platform/graphics/Canvas.h"

namespace kv {

class TcxGrid;
class TcxGridTableView;

// Fills ARect (logical coordinates of ACanvas) with AParams: the bitmap
// tiled from ARect's top-left corner (one BitBlt per tile, cut at ARect's
// edges) when AParams has a non-empty bitmap, else the colour (clDefault:
// the window colour).
void FillViewParamsArea(TCanvas& ACanvas, const TRect& ARect, const TcxViewParams& AParams);

// Paints the grid's focused view (the active level's view) with the grid's
// client area at (ALeft, ATop) of ACanvas, clipped to Width x Height.  A
// grid without a view shows the window colour.
void PaintGrid(TCanvas& ACanvas, int ALeft, int ATop, TcxGrid& AGrid);

// Paints a table or banded table view laid out in AView's grid's client
// area (800 x 600 without a grid), that area's top-left at (ALeft, ATop).
void PaintTableView(TCanvas& ACanvas, int ALeft, int ATop, TcxGridTableView& AView);

}  // namespace kv
