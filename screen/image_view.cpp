#include "screen/image_view.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/image_store.h"
#include "screen/fields.h"
#include "screen/graphics.h"
#include "screen/prompts.h"

namespace {

constexpr int kHighestLevel = 255;

using ColourTable = std::array<std::uint8_t, 256>;

// The colour of each brightness value: its grey inside the FilterWindow, black outside.
ColourTable ViewColours() {
  ColourTable colours{};
  const int high = std::min(App().filterHigh, kHighestLevel);
  for (int v = std::max(App().filterLow, 0); v <= high; ++v) colours[v] = static_cast<std::uint8_t>(v / 16);
  return colours;
}

// The highlight: the FilterWindow stretched over the greys 8..15, its low end in 8 and its high
// end in 15 (rounded to the nearest grey), everything else black, so that even a window of the
// darkest values stands out. A window of one value shows it in 15.
ColourTable HighlightColours() {
  constexpr int kLowGrey = 8, kGreys = 7;
  ColourTable colours{};
  const int low = std::max(App().filterLow, 0), high = std::min(App().filterHigh, kHighestLevel);
  const int width = high - low;
  for (int v = low; v <= high; ++v)
    colours[v] = static_cast<std::uint8_t>(width == 0 ? kLowGrey + kGreys
                                                      : kLowGrey + (2 * kGreys * (v - low) + width) / (2 * width));
  return colours;
}

}  // namespace

ViewSpan ViewColumns() {
  const AppState& app = App();
  if (!app.fullResolution) return {1, kImageColumns, 2};
  return {app.viewColumn1, app.viewColumn1 + kViewColumns - 1, 1};
}

ViewSpan ViewRows() {
  const AppState& app = App();
  if (!app.fullResolution) return {1, kImageRows, 2};
  return {app.viewRow1, app.viewRow1 + kViewRows - 1, 1};
}

// One pixel per drawn column of every drawn row, straight onto the visible screen; the drawn
// columns and rows stand on neighbouring screen columns and rows.
void DrawImage() {
  const ColourTable colours = App().highlightWindow ? HighlightColours() : ViewColours();
  const ViewSpan rows = ViewRows(), columns = ViewColumns();
  const int firstX = viewX(columns.FirstDrawn());
  for (int row = rows.FirstDrawn(), y = viewY(row); row <= rows.last; row += rows.step, ++y)
    for (int column = columns.FirstDrawn(), x = firstX; column <= columns.last; column += columns.step, ++x)
      gfx::PutPixel(x, y, colours[ReadPixel(column, row)]);
}

// Lines stand on the left and top edges of the boxes; no closing line is drawn at the far edge
// of the Region, as the old program did. At half resolution a raster below 2 would give no step
// at all and is drawn with a step of one screen pixel. At half resolution the Region always
// lies in the view; at full resolution the lines are cut to it.
void DrawGrid(int raster) {
  const AppState& app = App();
  const int step = app.fullResolution ? raster : std::max(raster / 2, 1);
  const int x1 = viewX(app.regionX1), y1 = viewY(app.regionY1);
  const int x2 = viewX(app.regionX2), y2 = viewY(app.regionY2);
  const int left = std::max(x1, kView.x1), right = std::min(x2, kView.x2);
  const int top = std::max(y1, kView.y1), bottom = std::min(y2, kView.y2);
  for (int x = x1; x <= x2; x += step)
    if (kView.x1 <= x && x <= kView.x2 && top <= bottom) gfx::Line(x, top, x, bottom);
  for (int y = y1; y <= y2; y += step)
    if (kView.y1 <= y && y <= kView.y2 && left <= right) gfx::Line(left, y, right, y);
}

void SetFilterWindow(int low, int high) {
  App().filterLow = low;
  App().filterHigh = high;
  DrawImage();
  ShowFilter();
}

void FilterCommand() {
  const int lower = PromptNumber(kPromptAt.x, kPromptAt.y, 0, kHighestLevel, "Uroven filtra dolna : ");
  if (!App().InputAccepted) return;
  const int upper = PromptNumber(kPromptAt.x, kPromptAt.y, lower, kHighestLevel, "Uroven filtra horna : ");
  if (!App().InputAccepted) return;
  SetFilterWindow(lower, upper);
}
