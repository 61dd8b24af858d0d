#pragma once

#include <cstdint>

// Box counting over the Region of the image store.

// The grid of square boxes of side `raster` laid over the Region: `columns` boxes per row and
// `rows` per column, each the difference of the Region's corner coordinates divided by the
// raster and rounded to the nearest integer, halves away from zero. Box (i, j) covers image
// columns regionX1 + i * raster .. regionX1 + i * raster + raster - 1 and rows likewise, so the
// boxes of the last column or row may reach past the Region and past the image, and the last
// columns or rows of the Region may lie in no box.
struct BoxGrid {
  int columns = 0;
  int rows = 0;
};

// The grid for a raster of at least 1 over the current Region.
BoxGrid BoxGridFor(int raster);

// The number of boxes of the grid for `raster` (at least 1) that hold at least one image pixel
// inside the FilterWindow; pixels beyond the image never count. While it counts, "Pocitam"
// flickers on the status line, which is empty when it returns.
std::int32_t CountBoxes(int raster);
