#include "image/test_image.h"

#include <cstdint>

#include "image/image_store.h"
#include "image/vls_file.h"

namespace {

std::uint32_t seed = 0;

// One draw of the linear congruential generator for the range 0..n-1: the seed advances
// first, and the value is the new seed scaled to the range.
std::uint8_t Draw(std::uint32_t n) {
  seed = seed * 134775813u + 1u;
  return static_cast<std::uint8_t>((std::uint64_t{seed} * n) >> 32);
}

}  // namespace

void MakeTestImage() {
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) WritePixel(column, row, Draw(255));
  SaveVls("vlastny.VLS");
}

void ResetTestImageGenerator() { seed = 0; }
