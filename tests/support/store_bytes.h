#pragma once

#include <cstdint>
#include <vector>

#include "image/image_store.h"

// The image store's four blocks one after another, as a .VLS file holds them.
inline std::vector<std::uint8_t> StoreBytes() {
  std::vector<std::uint8_t> bytes;
  for (int k = 1; k <= kQuadrantCount; ++k) bytes.insert(bytes.end(), QuadrantBlock(k), QuadrantBlock(k) + kQuadrantBytes);
  return bytes;
}
