#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "measure/all_origins.h"
#include "measure/grid_origins.h"

// The origins of a series' covering grids grouped by the boxes they lay. An origin (dx, dy) of
// the largest raster's square places the grid of each raster R at (dx mod R, dy mod R); along
// each side of the region only the shift classes of those places matter (ShiftClass), so two
// shifts with the same class for every raster give the same counts everywhere and are counted
// once, with the number of shifts they stand for.
namespace measure {

class AxisClasses {
 public:
  // The shifts 0 .. side - 1 along a side of the region `length` pixels long, for the rasters
  // (all at most `side`).
  AxisClasses(std::span<const int> rasters, int side, std::int64_t length);

  // The classes in the order of their smallest shift, so that shift 0 is class 0.
  int Count() const { return static_cast<int>(weights_.size()); }
  // How many shifts class c stands for.
  std::int64_t Weight(int c) const { return weights_[static_cast<std::size_t>(c)]; }
  // The class of a shift.
  int ClassOf(int shift) const { return classOf_[static_cast<std::size_t>(shift)]; }
  // The shift class (ShiftClass) of raster k of the series for the shifts of class c.
  int ShiftClassOf(std::size_t k, int c) const { return shiftClasses_[k * weights_.size() + static_cast<std::size_t>(c)]; }

 private:
  std::vector<std::int64_t> weights_;
  std::vector<int> classOf_;
  std::vector<int> shiftClasses_;  // raster by raster, a class a column
};

// One class of origins (AxisClasses across and down) and the number of origins it stands for.
struct WeightedClass {
  int across = 0, down = 0;
  std::int64_t weight = 0;
};

// The key of a pair of classes, such as an origin class's across and down, ordered by the first.
inline std::uint64_t ClassKey(std::int64_t a, std::int64_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

// The spread origins gathered into their classes, in the order in which the classes are first met.
std::vector<WeightedClass> SpreadClasses(const std::vector<GridOrigin>& origins, const AxisClasses& across,
                                         const AxisClasses& down);

}  // namespace measure
