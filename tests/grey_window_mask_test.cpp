#include "count/grey_window_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

// The mask of a grey window built a block of rows at a time against a literal pass over the
// whole grey picture.

namespace {

// A float plane with NaN here and there (or none), tall and wide enough for several blocks of
// rows, the last one short.
SamplePlane FloatPlane(int width, int height, bool withNaN) {
  SamplePlane plane = SamplePlane::Zeroed(SampleType::F32, width, height, "32-bit float");
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-40, 900);
  std::uniform_int_distribution<int> oneIn(0, 30);
  for (std::size_t i = 0; i < plane.SampleCount(); ++i)
    plane.As<float>()[i] = withNaN && oneIn(random) == 0 ? std::numeric_limits<float>::quiet_NaN() : value(random);
  return plane;
}

TEST(GreyWindowMaskTest, TheMaskAndTheUndefinedPixelsAreThoseOfTheWholeGreyPicture) {
  struct Case {
    int line;
    int width, height;
    bool withNaN;
    measure::BrightnessWindow window;
    measure::Region region;
  };
  const Case cases[] = {
      {__LINE__, 1000, 140, true, {20, 150}, {7, 50, 993, 131}},  // the region crosses two block edges
      {__LINE__, 1000, 140, true, {0, 255}, {1, 1, 1000, 140}},   // level 0 is the undefined pixels: never in
      {__LINE__, 1000, 140, true, {0, 0}, {300, 66, 320, 70}},    // a region inside one block
      {__LINE__, 1000, 140, false, {0, 40}, {1, 1, 1000, 140}},   // no undefined pixels: level 0 counts
      {__LINE__, 70, 3, true, {100, 255}, {2, 2, 69, 3}},         // one block, a part word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    const SamplePlane plane = FloatPlane(c.width, c.height, c.withNaN);
    const GreyMapping minMax{};
    const MappedGrey whole = MapToGrey(plane, minMax);
    const GreyWindowSelection selection = GreyWindowMask(PlaneLevels(plane, minMax), c.width, c.height, c.window, c.region);
    ASSERT_EQ(selection.mask.width(), c.width);
    ASSERT_EQ(selection.mask.height(), c.height);
    std::int64_t undefined = 0, wrong = 0;
    for (int row = 0; row < c.height; ++row)
      for (int column = 0; column < c.width; ++column) {
        const std::size_t i = static_cast<std::size_t>(row) * c.width + column;
        const bool isUndefined = std::isnan(plane.As<float>()[i]);
        const int level = whole.grey.pixels[i];
        const bool selected = !isUndefined && level >= c.window.low && level <= c.window.high;
        wrong += selection.mask.InWindow(column, row) != selected;
        const bool inRegion = column + 1 >= c.region.x1 && column + 1 <= c.region.x2 && row + 1 >= c.region.y1 &&
                              row + 1 <= c.region.y2;
        undefined += inRegion && isUndefined;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(selection.undefined, undefined);
    if (c.withNaN) {
      EXPECT_GT(undefined, 0);
    }
  }
}

}  // namespace
