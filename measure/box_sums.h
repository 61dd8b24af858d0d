#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The sums of a measure over the boxes of a grid: the weight each box of a raster holds, in
// double precision, for the generalized dimensions and the spectrum of a measure. Every sum is
// made of additions of the weights alone (no running difference), so a box of small weight beside
// a heavy one keeps its own digits. All positions are the region's, from its first column and
// row (0-based).
namespace measure {

// The weights of a region's pixels, width x height values row by row; 0 where a pixel holds no
// weight (not selected, undefined, or weighing nothing).
struct WeightPlane {
  std::int64_t width = 0, height = 0;
  std::vector<double> values;

  const double* Row(std::int64_t y) const { return values.data() + y * width; }
};

// The weight in each box of a raster's covering grid at the origin (0, 0): box (i, j) holds the
// columns i R .. i R + R - 1 and the rows j R .. j R + R - 1 of the region, cut at its edges;
// `columns` x `rows` boxes, row by row.
struct BoxSums {
  int raster = 0;
  std::int64_t columns = 0, rows = 0;
  std::vector<double> sums;
};

// The covering grids' box sums of several rasters at once, from the region's weights given a row
// at a time (rows of a large image can come block by block, as they are read). A raster that is a
// multiple of a smaller one of the list is summed at the end from that one's boxes (its boxes are
// theirs joined, edge boxes too); the others take each row as it comes.
class CoveringBoxSums {
 public:
  CoveringBoxSums(std::int64_t width, std::int64_t height, std::span<const int> rasters);

  // The region's next row, `width` weights; at most `height` rows in all.
  void AddRow(std::span<const double> weights);

  // The sums of each raster, in the order of the list given; rows not given weigh nothing.
  std::vector<BoxSums> Finish();

 private:
  std::int64_t width_ = 0, row_ = 0;
  std::vector<int> rasters_;
  // For each raster, the index of the smaller raster of the list it is joined from, or -1.
  std::vector<int> joinedFrom_;
  std::vector<BoxSums> grids_;
};

// The weight of every bx x by rectangle that meets the region, at once: the rectangle with its
// corner at region column p and row q (-(bx - 1) <= p < width, -(by - 1) <= q < height), cut to
// the region, at index (q + by - 1) * columns + (p + bx - 1). The covering grid of boxes bx x by
// laid at the shift (sx, sy) holds exactly the rectangles with p = -sx and q = -sy modulo bx and
// by, so this one plane gives the box sums of every origin.
struct SlidingSums {
  int bx = 1, by = 1;
  std::int64_t columns = 0, rows = 0;
  std::vector<double> sums;
};

SlidingSums SlideBoxes(const WeightPlane& plane, int bx, int by);

// The bytes SlideBoxes takes at its largest over a width x height region.
std::uint64_t SlidingBytes(std::int64_t width, std::int64_t height, int bx, int by);

}  // namespace measure
