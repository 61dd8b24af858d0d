#include "analysis/box_count.h"

#include <algorithm>
#include <cassert>

#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/message_lines.h"
#include "screen/text_format.h"

namespace {

// Boxes whose column and row are both even write "Pocitam", and those where both are multiples
// of 7 clear it again at once, so the word flickers on the status line while the count runs.
void FlickerStatus(int boxColumn, int boxRow) {
  if (boxColumn % 2 == 0 && boxRow % 2 == 0) ShowStatus("Pocitam");
  if (boxColumn % 7 == 0 && boxRow % 7 == 0) ShowStatus("");
}

// Whether a pixel of the box with top-left (column, row) lies in the window low..high. The box
// is scanned column by column, top to bottom, and stops at the first pixel in the window. Only
// its part inside the image is read: a read beyond the image would answer with the last value
// read, which is a pixel of this box already tested, because the top-left pixel lies inside.
bool BoxOccupied(int column, int row, int raster, int low, int high) {
  const int lastColumn = std::min(column + raster - 1, kImageColumns);
  const int lastRow = std::min(row + raster - 1, kImageRows);
  for (int c = column; c <= lastColumn; ++c) {
    for (int r = row; r <= lastRow; ++r) {
      const int value = ReadPixel(c, r);
      if (low <= value && value <= high) return true;
    }
  }
  return false;
}

// The number of boxes along one side: the corner difference (not the inclusive width) divided
// by the raster, rounded halves away from zero.
int BoxesAlong(int first, int last, int raster) {
  return static_cast<int>(RoundHalfAway(static_cast<double>(last - first) / raster, 0, last - first));
}

}  // namespace

BoxGrid BoxGridFor(int raster) {
  assert(raster >= 1);
  const AppState& app = App();
  return {BoxesAlong(app.regionX1, app.regionX2, raster), BoxesAlong(app.regionY1, app.regionY2, raster)};
}

std::int32_t CountBoxes(int raster) {
  const AppState& app = App();
  const BoxGrid grid = BoxGridFor(raster);
  std::int32_t count = 0;
  for (int i = 0; i < grid.columns; ++i) {
    for (int j = 0; j < grid.rows; ++j) {
      FlickerStatus(i, j);
      if (BoxOccupied(app.regionX1 + i * raster, app.regionY1 + j * raster, raster, app.filterLow, app.filterHigh))
        ++count;
    }
  }
  ShowStatus("");
  return count;
}
