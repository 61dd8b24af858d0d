/*
 * Reduces the origins of a series to weighted classes, so that work done once per class can stand
 * for many origins. The constructor of AxisClasses labels each shift along one side and keeps, per
 * raster, the shift class its labels imply. SpreadClasses then pairs the labels of an across and a
 * down axis for a list of origins and counts how often each pair occurs.
 */
#include "measure/origin_classes.h"

#include <algorithm>
#include <cassert>
#include <utility>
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
      // The class so far fills the high half and this raster's cut the low half, so a change in
      // either splits the class.
      const std::uint64_t key = (static_cast<std::uint64_t>(classOf_[static_cast<std::size_t>(shift)]) << 32) | cut;
      // The size is read before the insertion, so a new key gets the next free number. Shifts are
      // visited in ascending order, which numbers the classes by their smallest shift.
      classOf_[static_cast<std::size_t>(shift)] = refined.try_emplace(key, static_cast<int>(refined.size())).first->second;
    }
    classes = static_cast<int>(refined.size());
  }
  weights_.assign(static_cast<std::size_t>(classes), 0);
  // One shift can represent its class below, because its members agree at every raster.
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

std::vector<WeightedClass> SpreadClasses(const std::vector<GridOrigin>& origins, const AxisClasses& across,
                                         const AxisClasses& down) {
  std::vector<std::pair<std::uint64_t, std::size_t>> met;  // class key, place of the origin
  met.reserve(origins.size());
  for (std::size_t i = 0; i < origins.size(); ++i)
    met.emplace_back(ClassKey(across.ClassOf(origins[i].dx), down.ClassOf(origins[i].dy)), i);
  // Equal keys become neighbours, and within a run the earliest origin comes first.
  std::sort(met.begin(), met.end());
  std::vector<std::pair<std::size_t, WeightedClass>> classes;  // first place, class
  for (std::size_t run = 0; run < met.size();) {
    std::size_t end = run;
    while (end < met.size() && met[end].first == met[run].first) ++end;
    const GridOrigin& first = origins[met[run].second];
    classes.push_back({met[run].second, {across.ClassOf(first.dx), down.ClassOf(first.dy), static_cast<std::int64_t>(end - run)}});
    run = end;
  }
  // Returns from key order to the order of first meeting: origins with keys 7, 3, 7 yield key 7
  // with weight 2, then key 3 with weight 1.
  std::sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<WeightedClass> ordered;
  ordered.reserve(classes.size());
  for (const auto& [place, c] : classes) ordered.push_back(c);
  return ordered;
}

}  // namespace measure
