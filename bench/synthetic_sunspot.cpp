/*
 * Builds a repeatable sunspot picture by hashing positions, so the same size gives the same bytes
 * on every run. One hash per pixel supplies noise and specks; another, shared by an 8 x 8 cell,
 * roughens the spot's edges. For the store, the picture is encoded as VLS bytes and copied block
 * by block into the quadrants.
 */
#include "bench/synthetic_sunspot.h"

#include <algorithm>

#include "image/image_store.h"
#include "image/store_image_file.h"

namespace {

std::uint64_t SplitMix64(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

constexpr std::uint64_t kPixelSeed = 1;
// Starts far above the pixel seeds, so cell and pixel hash inputs stay apart below 2^40 pixels.
constexpr std::uint64_t kCellSeed = std::uint64_t{1} << 40;

}  // namespace

std::vector<std::uint8_t> SyntheticSunspot(int width, int height) {
  std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const std::int64_t size = std::min(width, height);
  const std::int64_t cx = width * 45 / 100, cy = height * 52 / 100;
  const std::int64_t px = width * 75 / 100, py = height * 30 / 100;
  const std::int64_t umbra = size * 8 / 100, penumbra = size * 19 / 100, pore = size * 3 / 100;
  // Rounded up, so a partial last cell keeps its own index instead of sharing the next row's
  // first.
  const std::int64_t cellsPerRow = (width + 7) / 8;
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint64_t hash = SplitMix64(kPixelSeed + static_cast<std::uint64_t>(y * width + x));
      const std::uint64_t noise = hash >> 56;
      const bool speck = ((hash >> 40) & 0xFFFF) < 16;
      const std::int64_t cell = static_cast<std::int64_t>(SplitMix64(kCellSeed + static_cast<std::uint64_t>((y / 8) * cellsPerRow + x / 8)) >> 56);
      const std::int64_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      const std::int64_t p2 = (x - px) * (x - px) + (y - py) * (y - py);
      std::uint64_t value;
      // The cell's 0..255 moves the squared limit between 7/8 and almost 9/8 of the radius
      // squared: radius 40 gives 1400 to 1798. The umbra is tested first because its pixels also
      // pass the penumbra test.
      if (d2 < umbra * umbra * 7 / 8 + cell * umbra * umbra / 1024) value = 5 + noise % 25;
      else if (d2 < penumbra * penumbra * 7 / 8 + cell * penumbra * penumbra / 1024) value = 70 + noise % 60;
      else if (p2 < pore * pore * 7 / 8 + cell * pore * pore / 1024) value = 30 + noise % 40;
      else value = speck ? 140 : 152 + noise % 78;
      image[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(value);
    }
  }
  return image;
}

void PutSyntheticSunspotIntoStore() {
  const std::vector<std::uint8_t> vls = VlsBytesOf({kImageColumns, kImageRows, SyntheticSunspot(kImageColumns, kImageRows)});
  // Quadrants count from 1, so block k starts at byte (k - 1) * kQuadrantBytes.
  for (int k = 1; k <= kQuadrantCount; ++k)
    std::copy_n(vls.begin() + static_cast<std::ptrdiff_t>(k - 1) * kQuadrantBytes, kQuadrantBytes, QuadrantBlock(k));
}
