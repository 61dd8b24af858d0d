/*
 * Groups the shifts along one axis that cut a side of the given length alike at every raster, and
 * records each shift's class, each class's size and its shift class per raster, so that one member
 * can stand for all.
 */
#include "measure/origin_classes.h"

#include <cassert>
#include <unordered_map>

#include "measure/box_counter.h"

namespace measure {

// The classes are refined one raster at a time: two shifts stay together while every raster so
// far gives them the same shift class.
AxisClasses::AxisClasses(std::span<const int> rasters, int side, std::int64_t length)
    : classOf_(static_cast<std::size_t>(side), 0) {
  assert(side >= 1 && length >= 1);
  int classes = 1;
  std::unordered_map<std::uint64_t, int> refined;
  for (const int raster : rasters) {
    assert(raster >= 1 && raster <= side);
    refined.clear();
    for (int shift = 0; shift < side; ++shift) {
      const auto cut = static_cast<std::uint32_t>(ShiftClass(shift % raster, raster, length));
      const std::uint64_t key = (static_cast<std::uint64_t>(classOf_[static_cast<std::size_t>(shift)]) << 32) | cut;
      // Numbers are given in order of first appearance, the map's size being read before the
      // insertion. For raster 2, side 4 and length 10 the cuts 0, 1, 0, 1 become classes 0, 1, 0,
      // 1, with weights 2 and 2.
      classOf_[static_cast<std::size_t>(shift)] = refined.try_emplace(key, static_cast<int>(refined.size())).first->second;
    }
    classes = static_cast<int>(refined.size());
  }
  weights_.assign(static_cast<std::size_t>(classes), 0);
  std::vector<int> first(static_cast<std::size_t>(classes), -1);
  for (int shift = 0; shift < side; ++shift) {
    const auto c = static_cast<std::size_t>(classOf_[static_cast<std::size_t>(shift)]);
    ++weights_[c];
    if (first[c] < 0) first[c] = shift;
  }
  shiftClasses_.resize(rasters.size() * weights_.size());
  for (std::size_t k = 0; k < rasters.size(); ++k)
    for (std::size_t c = 0; c < weights_.size(); ++c)
      shiftClasses_[k * weights_.size() + c] = ShiftClass(first[c] % rasters[k], rasters[k], length);
}

}  // namespace measure
