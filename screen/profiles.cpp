#include "screen/profiles.h"

#include <cassert>
#include <cstdlib>
#include <string>

#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/text_format.h"

namespace {

constexpr int kProfileBase = 330;
constexpr int kProfileDotColour = 15;
constexpr int kSmallestRaster = 2;
constexpr int kLargestRaster = 256;
constexpr const char* kRasterListLabel = "Mozny raster : ";

// The brightness of a pixel as the profiles show it: 0 outside the FilterWindow.
int FilteredPixel(int column, int row) {
  const AppState& app = App();
  const int v = ReadPixel(column, row);
  return v < app.filterLow || v > app.filterHigh ? 0 : v;
}

constexpr int DecimalDigits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// The longest raster list any region can give. Its rasters are the divisors of the greatest
// common divisor of width and height, which is at most the image height, and every such value
// is the gcd of some region.
constexpr int LongestRasterListLength() {
  int longest = 0;
  for (int g = 1; g <= kImageRows; ++g) {
    int length = static_cast<int>(std::char_traits<char>::length(kRasterListLabel));
    for (int d = kSmallestRaster; d <= kLargestRaster; ++d)
      if (g % d == 0) length += DecimalDigits(d) + 1;
    if (length > longest) longest = length;
  }
  return longest;
}

// Texts are limited to 255 characters; the raster list never comes near that, so it needs no
// cut.
static_assert(LongestRasterListLength() <= 255);

}  // namespace

int DrawProfiles(int row, int column) {
  assert(column >= 1 && column <= kImageColumns && row >= 1 && row <= kImageRows);
  // The row pass samples only even columns, so at column 1 no sample has been taken yet when it
  // reaches the cursor: the level there is the cursor pixel's own.
  int level = column == 1 ? FilteredPixel(1, row) : 0;
  // The profiles follow the view: its drawn columns and rows, each under or beside its own.
  const ViewSpan columns = ViewColumns(), rows = ViewRows();
  for (int j = columns.FirstDrawn(); j <= columns.last; j += columns.step) {
    const int v = FilteredPixel(j, row);
    gfx::PutPixel(viewX(j), kProfileBase - v / 4, kProfileDotColour);
    // At half resolution an odd column shows the sample of the even column to its left, the
    // last one taken.
    if (j <= column && column < j + columns.step) level = v;
  }
  for (int i = rows.FirstDrawn(); i <= rows.last; i += rows.step) {
    const int v = FilteredPixel(column, i);
    gfx::PutPixel(kProfileBase - v / 4, viewY(i), kProfileDotColour);
  }
  return level;
}

void ListPossibleRasters() {
  const AppState& app = App();
  const int width = std::abs(app.cursorX - app.regionX1) + 1;
  const int height = std::abs(app.cursorY - app.regionY1) + 1;
  std::string text = kRasterListLabel;
  for (int d = kSmallestRaster; d <= kLargestRaster; ++d)
    if (width % d == 0 && height % d == 0) text += IntText(d) + ",";
  // The current colour is 15, or 10 when a cursor-out-of-range message has just rewritten the
  // key help; the old program wrote the list in whichever it was.
  gfx::Bar(0, 360, 640, 370);
  gfx::OutTextXY(3, 360, text);
}
