#include "analysis/level_histogram.h"

#include <algorithm>

#include "core/app_state.h"
#include "image/image_store.h"

namespace {

// Adds the pixels of one row from `first` to `last`, which lie in one block, where they stand
// next to each other.
void AddRun(LevelHistogram& counts, int row, int first, int last) {
  const std::uint8_t* pixel = image_store_detail::Address(first, row);
  for (int column = first; column <= last; ++column) ++counts[*pixel++];
}

}  // namespace

LevelHistogram RegionHistogram() {
  const AppState& app = App();
  LevelHistogram counts{};
  for (int row = app.regionY1; row <= app.regionY2; ++row) {
    // A row's pixels are one run in each of the two blocks it crosses.
    if (app.regionX1 <= kQuadrantColumns) AddRun(counts, row, app.regionX1, std::min(app.regionX2, kQuadrantColumns));
    if (app.regionX2 > kQuadrantColumns) AddRun(counts, row, std::max(app.regionX1, kQuadrantColumns + 1), app.regionX2);
  }
  return counts;
}
