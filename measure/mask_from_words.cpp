#include <cassert>
#include <utility>
#include <vector>

#include "measure/box_counter.h"

namespace measure {

WindowMask WindowMask::FromRowWords(int width, int height, std::vector<std::uint64_t> words) {
  WindowMask mask(width, height);
  assert(words.size() == mask.bits_.size());
  mask.bits_ = std::move(words);
  // The counters rely on the bits past the width being clear.
  if (width % 64 != 0) {
    const std::uint64_t kept = (std::uint64_t{1} << (width % 64)) - 1;
    for (int row = 0; row < height; ++row)
      mask.bits_[static_cast<std::size_t>(row) * mask.wordsPerRow_ + mask.wordsPerRow_ - 1] &= kept;
  }
  return mask;
}

}  // namespace measure
