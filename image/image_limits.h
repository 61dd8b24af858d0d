#pragma once

#include <cstdint>

// The largest picture the import takes: each side at most 65535 pixels and at most 2^27 pixels
// in all (a 1 GiB plane of real values), so that a header with absurd sizes is refused rather
// than exhausting memory.
inline constexpr std::int64_t kLargestImportSide = 65535;
inline constexpr std::int64_t kLargestImportPixels = std::int64_t{1} << 27;

inline bool ImportSizeFits(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kLargestImportSide && height <= kLargestImportSide &&
         width * height <= kLargestImportPixels;
}
