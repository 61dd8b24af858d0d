#pragma once

#include "screen/layout.h"

// The image view: the image store at half resolution through the brightness filter, and the
// grids of the rasters over the Region.

// The screen column and row of an image column and row (both counted from 1).
constexpr int viewX(int column) { return (column - 1) / 2 + kView.x1; }
constexpr int viewY(int row) { return (row - 1) / 2 + kView.y1; }

// The image column and row shown at screen column x and row y of the view: of the two that
// share a view pixel, the even one, which DrawImage draws there.
constexpr int ColumnAtViewX(int x) { return 2 * (x - kView.x1) + 2; }
constexpr int RowAtViewY(int y) { return 2 * (y - kView.y1) + 2; }

// Redraws the whole view (kView) from the image store through the FilterWindow.
void DrawImage();

// Draws the grid of the raster over the Region in the current colour.
void DrawGrid(int raster);

// The F command: asks for the two filter levels, then redraws the view and the filter field.
void FilterCommand();
