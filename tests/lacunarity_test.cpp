// The gliding-box lacunarity against the box laid literally at every position, and against what
// a filled square and a random set of known density must give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "measure/lacunarity.h"

namespace {

using measure::Region;
using measure::WindowMask;

// A mask of the pixels (x, y) where `selected` says so.
template <typename Selected>
WindowMask MaskOf(int width, int height, Selected selected) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey[static_cast<std::size_t>(y) * width + x] = selected(x, y) ? 255 : 0;
  return WindowMask::Build({grey.data(), width, height, width}, {255, 255});
}

// Lambda with the r x r box laid at every position inside the region and its pixels counted one
// by one.
double LiteralLacunarity(const WindowMask& mask, const Region& region, int r) {
  double sum = 0, squares = 0, positions = 0;
  for (int top = region.y1 - 1; top + r <= region.y2; ++top)
    for (int left = region.x1 - 1; left + r <= region.x2; ++left) {
      double m = 0;
      for (int y = top; y < top + r; ++y)
        for (int x = left; x < left + r; ++x) m += mask.InWindow(x, y);
      sum += m;
      squares += m * m;
      positions += 1;
    }
  return (squares / positions) / ((sum / positions) * (sum / positions));
}

TEST(LacunarityTest, EveryBoxPositionInsideTheRegionCountsAsLaidLiterally) {
  std::mt19937 random(11);
  std::bernoulli_distribution chosen(0.3);
  std::vector<bool> bits(70 * 50);
  for (std::size_t k = 0; k < bits.size(); ++k) bits[k] = chosen(random);
  const WindowMask noise = MaskOf(70, 50, [&](int x, int y) { return bits[static_cast<std::size_t>(y) * 70 + x]; });
  const WindowMask carpet = MaskOf(81, 81, [](int x, int y) {
    for (; x > 0 || y > 0; x /= 3, y /= 3)
      if (x % 3 == 1 && y % 3 == 1) return false;
    return true;
  });
  struct Case {
    int line;
    const WindowMask* mask;
    Region region;
  } const cases[] = {
      {__LINE__, &noise, {1, 1, 70, 50}},
      {__LINE__, &noise, {5, 3, 66, 41}},  // only positions inside the region, not the image
      {__LINE__, &carpet, {1, 1, 81, 81}},
  };
  const std::vector<int> rasters = {27, 9, 5, 3, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const measure::LacunarityMeasurement m = measure::MeasureLacunarity(*c.mask, c.region, rasters);
    ASSERT_EQ(m.rasters.size(), rasters.size());
    for (const measure::LacunarityAtRaster& r : m.rasters) {
      SCOPED_TRACE(r.raster);
      ASSERT_TRUE(r.lacunarity);
      EXPECT_NEAR(*r.lacunarity, LiteralLacunarity(*c.mask, c.region, r.raster), 1e-12);
    }
  }
}

TEST(LacunarityTest, AFilledSquareIsOneAndARandomSetFollowsItsDensity) {
  const WindowMask full = MaskOf(40, 40, [](int, int) { return true; });
  const measure::LacunarityMeasurement filled = measure::MeasureLacunarity(full, {1, 1, 40, 40}, std::vector<int>{16, 4, 1});
  for (const measure::LacunarityAtRaster& r : filled.rasters) EXPECT_DOUBLE_EQ(*r.lacunarity, 1);
  EXPECT_DOUBLE_EQ(*filled.slope, 0);

  // M in a box of r^2 pixels is binomial (r^2, p): Lambda = 1 + (1 - p) / (p r^2).
  const double p = 0.2;
  std::mt19937 random(5);
  std::bernoulli_distribution chosen(p);
  std::vector<bool> bits(400 * 400);
  for (std::size_t k = 0; k < bits.size(); ++k) bits[k] = chosen(random);
  const WindowMask sparse = MaskOf(400, 400, [&](int x, int y) { return bits[static_cast<std::size_t>(y) * 400 + x]; });
  for (const measure::LacunarityAtRaster& r : measure::MeasureLacunarity(sparse, {1, 1, 400, 400}, std::vector<int>{8, 4, 2, 1}).rasters) {
    SCOPED_TRACE(r.raster);
    const double expected = 1 + (1 - p) / (p * r.raster * r.raster);
    EXPECT_NEAR(*r.lacunarity, expected, 0.02 * expected);
  }
}

TEST(LacunarityTest, ABoxLargerThanTheRegionOrNoSelectedPixelHasNoLacunarity) {
  const WindowMask none = MaskOf(10, 10, [](int, int) { return false; });
  const WindowMask one = MaskOf(10, 10, [](int x, int y) { return x == 3 && y == 4; });
  EXPECT_FALSE(measure::MeasureLacunarity(none, {1, 1, 10, 10}, std::vector<int>{2}).rasters[0].lacunarity);
  const measure::LacunarityMeasurement m = measure::MeasureLacunarity(one, {1, 1, 10, 6}, std::vector<int>{8, 2});
  EXPECT_FALSE(m.rasters[0].lacunarity);
  ASSERT_TRUE(m.rasters[1].lacunarity);
  // One pixel in 4 of the 45 positions of the box: <M^2> / <M>^2 = (4/45) / (4/45)^2.
  EXPECT_NEAR(*m.rasters[1].lacunarity, 45.0 / 4, 1e-12);
  EXPECT_FALSE(m.slope);
}

}  // namespace
