#include <cassert>
#include <utility>
#include <vector>

#include "measure/box_counter.h"

namespace measure {

WindowMask WindowMask::FromRowWords(int width, int height, std::vector<std::uint64_t> words) {
  // Made empty and given its size afterwards, so that no second mask's worth of bits is ever held.
  WindowMask mask(0, 0);
  mask.width_ = width;
  mask.height_ = height;
  mask.wordsPerRow_ = (width + 63) / 64;
  assert(words.size() == static_cast<std::size_t>(mask.wordsPerRow_) * static_cast<std::size_t>(height));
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
