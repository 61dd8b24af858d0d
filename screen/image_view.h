#pragma once

#include "core/app_state.h"
#include "screen/layout.h"

// The image view: the image store at half resolution through the brightness filter, and the
// grids of the rasters over the Region. The X command turns it into a full-resolution view of
// 256 x 255 image pixels (App().fullResolution); the W command draws the FilterWindow
// highlighted (App().highlightWindow). With both off everything is drawn as it always was.

// The screen column and row of an image column and row (both counted from 1). At half
// resolution two neighbouring columns (rows) share a screen column (row); at full resolution
// a column outside the shown part maps outside the view.
inline int viewX(int column) {
  const AppState& app = App();
  return app.fullResolution ? column - app.viewColumn1 + kView.x1 : (column - 1) / 2 + kView.x1;
}
inline int viewY(int row) {
  const AppState& app = App();
  return app.fullResolution ? row - app.viewRow1 + kView.y1 : (row - 1) / 2 + kView.y1;
}

// The image column and row shown at screen column x and row y of the view: at half resolution
// the even one of the two that share a view pixel, which DrawImage draws there.
inline int ColumnAtViewX(int x) {
  const AppState& app = App();
  return app.fullResolution ? x - kView.x1 + app.viewColumn1 : 2 * (x - kView.x1) + 2;
}
inline int RowAtViewY(int y) {
  const AppState& app = App();
  return app.fullResolution ? y - kView.y1 + app.viewRow1 : 2 * (y - kView.y1) + 2;
}

// The image columns (or rows) first..last that lie in the view, where the cursor may go; the
// view draws every step-th of them, from first + step - 1 on: the even ones of the whole image
// at half resolution, each one at full resolution.
struct ViewSpan {
  int first = 1, last = 1, step = 1;
  int FirstDrawn() const { return first + step - 1; }
};
ViewSpan ViewColumns();
ViewSpan ViewRows();

// Redraws the whole view (kView) from the image store through the FilterWindow.
void DrawImage();

// Draws the grid of the raster over the Region in the current colour, at the view's scale; at
// full resolution only the part of the grid inside the view.
void DrawGrid(int raster);

// The F command: asks for the two filter levels, then redraws the view and the filter field.
void FilterCommand();

// Makes low..high the FilterWindow and shows it as F does once both levels are accepted: the
// view redrawn, then the filter field.
void SetFilterWindow(int low, int high);
