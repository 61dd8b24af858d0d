/*
 * Builds a new mask with the rows in reverse order, copying whole words so that columns stay put.
 */
#include <algorithm>
#include <vector>

#include "measure/box_counter.h"

namespace measure {

WindowMask WindowMask::UpsideDown() const {
  std::vector<std::uint64_t> words(bits_.size());
  const auto wordsPerRow = static_cast<std::size_t>(wordsPerRow_);
  // With height_ 3, rows 0, 1, 2 land in 2, 1, 0.
  for (int row = 0; row < height_; ++row)
    std::copy_n(Row(row), wordsPerRow, words.data() + static_cast<std::size_t>(height_ - 1 - row) * wordsPerRow);
  return FromRowWords(width_, height_, std::move(words));
}

}  // namespace measure
