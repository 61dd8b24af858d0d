#include "count/grey_window_mask.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "count/block_masks.h"
#include "measure/value_mask.h"

namespace {

// About how many levels a block of rows holds: small enough to stay in the cache between its
// mapping and its packing.
constexpr int kBlockLevels = 64 * 1024;

// Where the picture has undefined pixels, the grey mapping gave them alone level 0.
constexpr measure::BrightnessWindow kDefinedLevels{1, 255};

// The mask's rows packed a block of levels at a time.
class LevelPacker {
 public:
  LevelPacker(const PlaneLevels& levels, int width, int height, const measure::BrightnessWindow& window,
              const measure::Region& region)
      : width_(width),
        height_(height),
        wordsPerRow_(measure::WindowMask::WordsPerRowFor(width)),
        blockRows_(width > 0 ? std::max(1, kBlockLevels / width) : std::max(height, 1)),
        hasUndefined_(levels.Undefined() > 0),
        window_(window),
        region_(region),
        words_(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height)),
        block_(static_cast<std::size_t>(blockRows_) * static_cast<std::size_t>(width)) {}

  int BlockRows() const { return blockRows_; }

  // Packs rows top .. top + rows - 1 (at most BlockRows()), row y of them mapped by map(y, levels).
  template <typename MapRow>
  void Pack(int top, int rows, const MapRow& map) {
    for (int y = 0; y < rows; ++y) map(y, block_.data() + static_cast<std::size_t>(y) * width_);
    const measure::GreyView view{block_.data(), width_, rows, width_};
    measure::WindowMask part = measure::WindowMask::Build(view, window_);
    if (hasUndefined_) {
      // An undefined pixel never counts, whatever the window.
      const measure::WindowMask defined = measure::WindowMask::Build(view, kDefinedLevels);
      part.Intersect(defined);
      undefined_ += measure::CountUndefined(defined, {region_.x1, region_.y1 - top, region_.x2, region_.y2 - top});
    }
    std::copy_n(part.Row(0), static_cast<std::size_t>(wordsPerRow_) * rows,
                words_.begin() + static_cast<std::ptrdiff_t>(top) * wordsPerRow_);
  }

  GreyWindowSelection Finish() && {
    return {measure::WindowMask::FromRowWords(width_, height_, std::move(words_)), undefined_};
  }

 private:
  int width_, height_, wordsPerRow_, blockRows_;
  bool hasUndefined_;
  measure::BrightnessWindow window_;
  measure::Region region_;
  std::vector<std::uint64_t> words_;
  std::vector<std::uint8_t> block_;
  std::int64_t undefined_ = 0;
};

}  // namespace

GreyWindowSelection GreyWindowMask(const PlaneLevels& levels, int width, int height,
                                   const measure::BrightnessWindow& window, const measure::Region& region) {
  LevelPacker packer(levels, width, height, window, region);
  for (int top = 0; top < height; top += packer.BlockRows())
    packer.Pack(top, std::min(packer.BlockRows(), height - top),
                [&](int y, std::uint8_t* out) { levels.MapRow(top + y, out); });
  return std::move(packer).Finish();
}

Outcome<GreyWindowSelection> GreyWindowMaskOfBlocks(SampleRowBlocks& blocks, const PlaneLevels& levels,
                                                    const measure::BrightnessWindow& window, const measure::Region& region) {
  const SamplePlane& form = blocks.Form();
  // The window turned once into a run of stored values (8- and 16-bit integers) or an interval of
  // values (reals), compared on the samples; the undefined pixels are those the mapping gave
  // level 0, which neither holds.
  const auto compared = [&](const std::function<measure::WindowMask(const SampleView&)>& select) -> Outcome<GreyWindowSelection> {
    GreyWindowSelection selection{measure::WindowMask::FromRowWords(0, 0, {}), 0};
    Outcome<measure::WindowMask> mask = MaskOfBlocks(blocks, select, region, levels.Undefined() > 0, &selection.undefined);
    if (!mask) return Failure{mask.reason()};
    selection.mask = std::move(*mask);
    return selection;
  };
  if (const auto run = levels.StoredRunOfLevels(window.low, window.high))
    return compared([&](const SampleView& rows) { return measure::StoredRunMask(rows, run->first, run->second); });
  if (const auto interval = levels.RealIntervalOfLevels(window.low, window.high)) {
    const measure::ValueWindow values{interval->first, interval->second, false};
    return compared([&](const SampleView& rows) { return measure::ValueMask(rows, values); });
  }
  LevelPacker packer(levels, form.width, form.height, window, region);
  const Outcome<void> read = blocks.ForEachBlock([&](const SampleView& rows, int top) {
    for (int first = 0; first < rows.height; first += packer.BlockRows())
      packer.Pack(top + first, std::min(packer.BlockRows(), rows.height - first),
                  [&](int y, std::uint8_t* out) { levels.MapRowOf(rows, first + y, out); });
  });
  if (!read) return Failure{read.reason()};
  return std::move(packer).Finish();
}
