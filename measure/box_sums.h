#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"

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

// Room for box sums: not zeroed when it is made (a std::vector with it value-initialises nothing),
// as the sums are set by the threads that add them, so that each thread first touches its own part
// of a large grid rather than one thread all of it beforehand; and, when large, backed by huge
// pages where the kernel allows, so that a grid costs a few page faults rather than thousands.
template <typename T>
struct GridAllocator : std::allocator<T> {
  using value_type = T;
  GridAllocator() = default;
  template <typename U>
  GridAllocator(const GridAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* at = std::allocator<T>::allocate(n);
    if (n * sizeof(T) >= kHugeFrom) AdviseHugePages(at, n * sizeof(T));
    return at;
  }
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }

 private:
  static constexpr std::size_t kHugeFrom = std::size_t{4} << 20;
};
using BoxSumValues = std::vector<double, GridAllocator<double>>;

// The weight in each box of a raster's covering grid at the origin (0, 0): box (i, j) holds the
// columns i R .. i R + R - 1 and the rows j R .. j R + R - 1 of the region, cut at its edges;
// `columns` x `rows` boxes, row by row.
struct BoxSums {
  int raster = 0;
  std::int64_t columns = 0, rows = 0;
  BoxSumValues sums;
};

// The covering grids' box sums of several rasters at once, from the region's weights given a row
// at a time (rows of a large image can come block by block, as they are read, and bands of rows
// on threads of their own). A raster that is a multiple of a smaller one of the list is summed at
// the end from that one's boxes (its boxes are theirs joined, edge boxes too); the others take
// each row as it comes. A box's sum is the same whatever the order in which bands come.
class CoveringBoxSums {
 public:
  CoveringBoxSums(std::int64_t width, std::int64_t height, std::span<const int> rasters);

  // Rows that share no box of any raster summed from rows: bands of rows that start at multiples
  // of this number (the least common multiple of those rasters; the height when that is larger)
  // may be added on threads at once, each band's rows in their order.
  std::int64_t BandRows() const { return bandRows_; }

  // Region row y's `width` weights. Every row is given once, the rows of a band in their order.
  void AddRow(std::int64_t y, std::span<const double> weights);

  // The sums of each raster, in the order of the list given, once every row is added. The joined
  // rasters are summed on up to `threads` threads.
  std::vector<BoxSums> Finish(unsigned threads = 1);

 private:
  std::int64_t width_ = 0, bandRows_ = 1;
  // The rows given so far, held against the height when the sums are finished.
  [[maybe_unused]] std::int64_t height_ = 0;
  std::atomic<std::int64_t> rowsAdded_{0};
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
  BoxSumValues sums;
};

// The sliding sums of the plane into `slid`, on up to `threads` threads (the same sums whatever
// their number). Its memory is kept from one call to the next, so that a series of rasters,
// largest first, takes it once. The sums along the rows are made block by block as the sums down
// the columns need them (each row twice), so that no second plane is held.
void SlideBoxes(const WeightPlane& plane, int bx, int by, unsigned threads, SlidingSums* slid);

// The bytes SlideBoxes takes at its largest over a width x height region.
std::uint64_t SlidingBytes(std::int64_t width, std::int64_t height, int bx, int by);

}  // namespace measure
