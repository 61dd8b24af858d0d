#include <algorithm>
#include <cassert>
#include <vector>

#include "measure/box_counter.h"

namespace measure {

namespace {

// Packs one row of pixels into words, a bit set for each pixel whose value v lies in the window:
// (v - low) mod 256 <= high - low, which is one unsigned comparison a pixel.
void PackRow(const std::uint8_t* pixels, int width, std::uint8_t low, std::uint8_t span, std::uint64_t* words) {
  const int wholeWords = width / 64;
  for (int w = 0; w < wholeWords; ++w) {
    const std::uint8_t* p = pixels + 64 * w;
    std::uint64_t word = 0;
    for (int b = 0; b < 64; ++b)
      word |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[b] - low) <= span) << b;
    words[w] = word;
  }
  if (width % 64 != 0) {
    const std::uint8_t* p = pixels + 64 * wholeWords;
    std::uint64_t word = 0;
    for (int b = 0; b < width % 64; ++b)
      word |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[b] - low) <= span) << b;
    words[wholeWords] = word;
  }
}

}  // namespace

WindowMask::WindowMask(int width, int height)
    : width_(width),
      height_(height),
      wordsPerRow_((width + 63) / 64),
      bits_(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height)) {
  assert(width >= 0 && height >= 0);
}

WindowMask WindowMask::Build(const GreyView& image, const BrightnessWindow& window) {
  const GreyTile whole{image, 0, 0};
  return BuildFromTiles(image.width, image.height, std::span(&whole, 1), window);
}

WindowMask WindowMask::BuildFromTiles(int width, int height, std::span<const GreyTile> tiles,
                                      const BrightnessWindow& window) {
  WindowMask mask(width, height);
  const int low = std::max(window.low, 0), high = std::min(window.high, 255);
  if (low > high) return mask;
  const auto low8 = static_cast<std::uint8_t>(low), span8 = static_cast<std::uint8_t>(high - low);
  std::vector<std::uint64_t> packed;
  for (const GreyTile& tile : tiles) {
    const GreyView& view = tile.view;
    assert(tile.column >= 0 && tile.row >= 0 && tile.column + view.width <= width && tile.row + view.height <= height);
    if (view.width == 0) continue;
    const int shift = tile.column % 64;
    packed.assign(static_cast<std::size_t>((view.width + 63) / 64) + 1, 0);
    for (int y = 0; y < view.height; ++y) {
      std::uint64_t* target = mask.bits_.data() + static_cast<std::size_t>(tile.row + y) * mask.wordsPerRow_ + tile.column / 64;
      PackRow(view.pixels + y * view.stride, view.width, low8, span8, packed.data());
      const int words = (view.width + shift + 63) / 64;
      for (int w = 0; w < words; ++w) {
        const std::uint64_t below = w > 0 && shift != 0 ? packed[w - 1] >> (64 - shift) : 0;
        target[w] |= (packed[w] << shift) | below;
      }
    }
  }
  return mask;
}

}  // namespace measure
