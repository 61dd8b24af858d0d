#include "measure/occupied_boxes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using measure::Grid;
using measure::Region;
using measure::WindowMask;

WindowMask Scattered(int width, int height, int in1000, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> chance(0, 999);
  for (std::uint8_t& pixel : pixels) pixel = chance(random) < in1000 ? 1 : 0;
  return WindowMask::Build({pixels.data(), width, height, width}, {1, 1});
}

// Whether the literal scan finds a pixel of the mask in the box, cut to the image.
bool LiteralHolds(const WindowMask& mask, const Region& box) {
  for (int y = std::max(box.y1, 1); y <= std::min(box.y2, mask.height()); ++y)
    for (int x = std::max(box.x1, 1); x <= std::min(box.x2, mask.width()); ++x)
      if (mask.InWindow(x - 1, y - 1)) return true;
  return false;
}

TEST(OccupiedBoxesTest, AreTheBoxesTheCountersCountEachHoldingAPixel) {
  const struct {
    int line;
    int width, height, in1000;
    Region region;
    int raster;
  } cases[] = {
      {__LINE__, 50, 40, 10, {1, 1, 50, 40}, 8},     // sides the raster does not divide
      {__LINE__, 50, 40, 30, {7, 5, 33, 39}, 4},     // a region off the corner
      {__LINE__, 64, 64, 2, {1, 1, 64, 64}, 1},      // every pixel its own box
      {__LINE__, 30, 20, 50, {3, 2, 30, 20}, 64},    // a raster larger than the region
      {__LINE__, 70, 33, 5, {10, 1, 69, 33}, 7},     // a raster that is no power of two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const WindowMask mask = Scattered(c.width, c.height, c.in1000, static_cast<std::uint32_t>(c.line));
    for (const Grid grid : {Grid::Cover, Grid::Seed}) {
      const std::vector<Region> boxes = measure::OccupiedBoxes(mask, c.region, c.raster, grid);
      const std::int64_t counted = grid == Grid::Cover ? measure::CountCoveringBoxes(mask, c.region, c.raster, 0, 0)
                                                       : measure::CountSeedBoxes(mask, c.region, c.raster);
      EXPECT_EQ(static_cast<std::int64_t>(boxes.size()), counted);
      for (const Region& box : boxes) {
        EXPECT_TRUE(LiteralHolds(mask, box));
        EXPECT_EQ((box.x1 - c.region.x1) % c.raster, 0);
        EXPECT_EQ((box.y1 - c.region.y1) % c.raster, 0);
        if (grid == Grid::Cover) {
          EXPECT_TRUE(box.x2 <= c.region.x2 && box.y2 <= c.region.y2);
        }
      }
    }
  }
}

}  // namespace
