/*
 * Checks page 0 of video memory against an earlier copy or against fixed values, without changing
 * it. Rows are compared as bytes, and the colour check reads whole words. Rectangles are not
 * clipped, so callers must pass corners that lie on the screen and are in order.
 */
#include "fuzz/support/screen_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Row = std::array<std::uint8_t, video::kWidth>;

const std::uint8_t* RowOf(const video::Page& page, int y) { return page.data() + y * video::kWidth; }

// The row with the parts inside the rectangles set to 0.
Row Masked(const video::Page& page, int y, std::initializer_list<ScreenRect> except) {
  Row row;
  std::memcpy(row.data(), RowOf(page, y), row.size());
  // x2 belongs to the rectangle, so the fill ends one past it: x1 = 3 and x2 = 5 clear three
  // bytes.
  for (const ScreenRect& rect : except)
    if (rect.y1 <= y && y <= rect.y2) std::fill(row.begin() + rect.x1, row.begin() + rect.x2 + 1, 0);
  return row;
}

}  // namespace

// Both rows get the same mask, so a difference inside a rectangle becomes 0 against 0 and cannot
// fail the comparison.
bool SameOutside(const video::Page& before, std::initializer_list<ScreenRect> except) {
  const video::Page& page = video::Vram().pages[0];
  for (int y = 0; y < video::kHeight; ++y)
    if (std::memcmp(Masked(page, y, except).data(), Masked(before, y, except).data(), video::kWidth) != 0) return false;
  return true;
}

bool SameInside(const video::Page& before, ScreenRect rect) {
  const video::Page& page = video::Vram().pages[0];
  const int width = rect.x2 - rect.x1 + 1;
  for (int y = rect.y1; y <= rect.y2; ++y)
    if (std::memcmp(RowOf(page, y) + rect.x1, RowOf(before, y) + rect.x1, width) != 0) return false;
  return true;
}

bool Blank(ScreenRect rect) {
  static const Row zeros{};
  const video::Page& page = video::Vram().pages[0];
  const int width = rect.x2 - rect.x1 + 1;
  for (int y = rect.y1; y <= rect.y2; ++y)
    if (std::memcmp(RowOf(page, y) + rect.x1, zeros.data(), width) != 0) return false;
  return true;
}

bool OnlyColourIndices() {
  // Without a whole number of words, the last copy would read past the page.
  static_assert(std::tuple_size_v<video::Page> % sizeof(std::uint64_t) == 0);
  // The bytes are or-ed together a word at a time: any index above 15 leaves a high nibble set.
  const video::Page& page = video::Vram().pages[0];
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < page.size(); k += sizeof bits) {
    std::uint64_t word;
    std::memcpy(&word, page.data() + k, sizeof word);
    bits |= word;
  }
  // A pixel of 16 leaves 0x10 in its byte and fails, while 15 is 0x0F and passes.
  return (bits & 0xF0F0F0F0F0F0F0F0u) == 0;
}
