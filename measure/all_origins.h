#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "measure/box_counter.h"

// The covering grid's counts at every origin of a raster at once.
namespace measure {

// A raster larger than a side of the region lays at most one box edge inside that side, so its
// shifts along it that lay none give one and the same cut, and only min(raster, side) of them
// differ. The class of a shift 0 <= shift < raster along a side of `side` pixels: the shift itself
// for a raster no larger than the side; otherwise 0 for the shifts that lay no edge inside the side
// and 1 .. side - 1 for those that cut it (after side - class of its pixels).
inline int ShiftClass(int shift, int raster, std::int64_t side) {
  if (raster <= side) return shift;
  const std::int64_t uncut = raster - side;
  return shift > uncut ? static_cast<int>(shift - uncut) : 0;
}

// The number of shift classes of a raster along a side, and the smallest shift of a class.
inline int ShiftClassCount(int raster, std::int64_t side) { return static_cast<int>(std::min<std::int64_t>(raster, side)); }
inline int FirstShiftOfClass(int shiftClass, int raster, std::int64_t side) {
  if (raster <= side || shiftClass == 0) return shiftClass;
  return static_cast<int>(shiftClass + (raster - side));
}

// The counts of the covering grid of a raster at every class of its origins over a region, made
// in one pass over the region in the time and memory of the region, however large the raster:
// `columns` x `rows` classes (ShiftClassCount along each side), the count of class (cx, cy) at
// index cy * columns + cx.
struct OriginTable {
  int raster = 0;
  std::int64_t width = 0, height = 0;  // the region's sides
  int columns = 0, rows = 0;
  std::vector<std::int64_t> counts;

  // CountCoveringBoxes at the origin (dx, dy), 0 <= dx, dy < raster.
  std::int64_t At(int dx, int dy) const {
    return counts[static_cast<std::size_t>(ShiftClass(dy, raster, height)) * columns + ShiftClass(dx, raster, width)];
  }
};

// With Boxes::Whole a class counts CountWholeBoxes at its shifts (none for a raster larger than a
// side, which lays no whole box).
OriginTable CountOriginTable(const WindowMask& mask, const Region& region, int raster, Boxes boxes = Boxes::Cut);

// CountCoveringBoxes for every origin, raster * raster counts at index dy * raster + dx.
std::vector<std::int64_t> CountAllOrigins(const WindowMask& mask, const Region& region, int raster);

}  // namespace measure
