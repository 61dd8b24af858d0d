#include "count/grey_window_mask.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "measure/value_mask.h"

namespace {

// About how many levels a block of rows holds: small enough to stay in the cache between its
// mapping and its packing.
constexpr int kBlockLevels = 64 * 1024;

// Where the picture has undefined pixels, the grey mapping gave them alone level 0.
constexpr measure::BrightnessWindow kDefinedLevels{1, 255};

}  // namespace

GreyWindowSelection GreyWindowMask(const PlaneLevels& levels, int width, int height,
                                   const measure::BrightnessWindow& window, const measure::Region& region) {
  const int wordsPerRow = measure::WindowMask::WordsPerRowFor(width);
  const int blockRows = width > 0 ? std::max(1, kBlockLevels / width) : std::max(height, 1);
  const bool hasUndefined = levels.Undefined() > 0;
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> block(static_cast<std::size_t>(blockRows) * static_cast<std::size_t>(width));
  std::int64_t undefined = 0;
  for (int top = 0; top < height; top += blockRows) {
    const int rows = std::min(blockRows, height - top);
    for (int y = 0; y < rows; ++y) levels.MapRow(top + y, block.data() + static_cast<std::size_t>(y) * width);
    const measure::GreyView view{block.data(), width, rows, width};
    measure::WindowMask part = measure::WindowMask::Build(view, window);
    if (hasUndefined) {
      // An undefined pixel never counts, whatever the window.
      const measure::WindowMask defined = measure::WindowMask::Build(view, kDefinedLevels);
      part.Intersect(defined);
      undefined += measure::CountUndefined(defined, {region.x1, region.y1 - top, region.x2, region.y2 - top});
    }
    std::copy_n(part.Row(0), static_cast<std::size_t>(wordsPerRow) * rows,
                words.begin() + static_cast<std::ptrdiff_t>(top) * wordsPerRow);
  }
  return {measure::WindowMask::FromRowWords(width, height, std::move(words)), undefined};
}
