#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "measure/window_mask.h"

// Box counting over any grey image: how many square boxes of a grid hold at least one pixel
// whose brightness lies in a window. It knows nothing of the screen, the keys or the program
// state; the window program and the command line both count through it.
namespace measure {

// An inclusive rectangle of columns x1..x2 and rows y1..y2, counted from 1 as the program shows
// them; x1 <= x2 and y1 <= y2. Parts of it beyond the image hold no pixels.
struct Region {
  int x1 = 1, y1 = 1, x2 = 1, y2 = 1;
};

// The seed grid of a raster over a region: `columns` boxes per row and `rows` per column, each
// the corner difference (x2 - x1, not the inclusive width) divided by the raster and rounded to
// the nearest integer, halves away from zero. Box (i, j) covers columns x1 + i * raster ..
// x1 + i * raster + raster - 1 and rows likewise, so the last boxes may reach past the region
// (their pixels there count, as far as they lie in the image) and the last columns or rows of
// the region may lie in no box.
struct SeedGrid {
  int columns = 0;
  int rows = 0;
};

// The seed grid for a raster of at least 1.
SeedGrid SeedGridFor(const Region& region, int raster);

// The occupied boxes of the seed grid of `raster` (at least 1) over the region. Pixels beyond the
// image never count.
std::int64_t CountSeedBoxes(const WindowMask& mask, const Region& region, int raster);

// The occupied boxes of the seed grid among box columns firstColumn .. endColumn - 1 (all box
// rows), so that a caller can count a grid in slices; 0 <= firstColumn <= endColumn <= columns.
std::int64_t CountSeedBoxColumns(const WindowMask& mask, const Region& region, int raster, int firstColumn,
                                 int endColumn);

// The occupied boxes of the covering grid of `raster` with the origin (dx, dy), 0 <= dx, dy <
// raster: box corners at (x1 - dx + k raster, y1 - dy + j raster), each box cut to the region, so
// that every pixel of the region lies in exactly one box and only region pixels count.
std::int64_t CountCoveringBoxes(const WindowMask& mask, const Region& region, int raster, int dx, int dy);

// Which boxes of the covering grid count: every box, cut to the region at its edges (the default),
// or only the boxes that lie wholly inside the region, so that no part-box at the edge is counted
// as a whole one.
enum class Boxes { Cut, Whole };

// The occupied boxes of the covering grid of `raster` with the origin (dx, dy) that lie wholly
// inside the region: those with corners (x1 - dx + k raster, y1 - dy + j raster) from the region's
// first column and row on whose last column and row are the region's at most.
std::int64_t CountWholeBoxes(const WindowMask& mask, const Region& region, int raster, int dx, int dy);

// CountCoveringBoxes or CountWholeBoxes.
std::int64_t CountBoxesOf(Boxes boxes, const WindowMask& mask, const Region& region, int raster, int dx, int dy);

}  // namespace measure
