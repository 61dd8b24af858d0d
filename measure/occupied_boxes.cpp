/*
 * Lays a raster's boxes over a region and keeps those in which the mask has a pixel. The seed
 * layout takes its box counts from SeedGridFor, the other walks to the region's end, and both pass
 * each rectangle through one shared test.
 */
#include "measure/occupied_boxes.h"

#include <algorithm>
#include <span>

#include "measure/bit_rows.h"

namespace measure {

namespace {

// Whether the rectangle, cut to the image, holds a pixel of the mask.
bool Holds(const WindowMask& mask, Region box) {
  box.x1 = std::max(box.x1, 1);
  box.y1 = std::max(box.y1, 1);
  box.x2 = std::min(box.x2, mask.width());
  box.y2 = std::min(box.y2, mask.height());
  // A box beyond the image inverts when clipped: at width 100, columns 101 to 110 become 101 to
  // 100.
  if (box.x1 > box.x2 || box.y1 > box.y2) return false;
  for (int y = box.y1; y <= box.y2; ++y) {
    const std::span<const std::uint64_t> row(mask.Row(y - 1), static_cast<std::size_t>(mask.WordsPerRow()));
    if (bits::AnyInSpan(row, box.x1 - 1, box.x2 - 1)) return true;
  }
  return false;
}

}  // namespace

std::vector<Region> OccupiedBoxes(const WindowMask& mask, const Region& region, int raster, Grid grid) {
  std::vector<Region> boxes;
  if (raster < 1) return boxes;
  const auto keepIfHeld = [&](const Region& box) {
    if (Holds(mask, box)) boxes.push_back(box);
  };
  if (grid == Grid::Seed) {
    const SeedGrid seed = SeedGridFor(region, raster);
    for (int j = 0; j < seed.rows; ++j)
      for (int i = 0; i < seed.columns; ++i) {
        const int x = region.x1 + i * raster, y = region.y1 + j * raster;
        keepIfHeld({x, y, x + raster - 1, y + raster - 1});
      }
    return boxes;
  }
  // The 64-bit steps cannot overflow when they pass the last row or column. Columns 1 to 10 at
  // raster 4 give 1-4, 5-8 and 9-10.
  for (std::int64_t y = region.y1; y <= region.y2; y += raster)
    for (std::int64_t x = region.x1; x <= region.x2; x += raster)
      keepIfHeld({static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::min<std::int64_t>(x + raster - 1, region.x2)),
                  static_cast<int>(std::min<std::int64_t>(y + raster - 1, region.y2))});
  return boxes;
}

}  // namespace measure
