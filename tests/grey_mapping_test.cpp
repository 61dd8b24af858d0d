#include "image/grey_mapping.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

SamplePlane Row(std::vector<double> values) {
  SamplePlane plane;
  plane.width = static_cast<int>(values.size());
  plane.height = 1;
  plane.values = std::move(values);
  return plane;
}

TEST(GreyMappingTest, LevelsAreRoundedHalfAwayFromZeroAndClamped) {
  // LO = 0, HI = 510: each level is v / 2.
  struct Case {
    int line;
    double value;
    int level;
  };
  const Case cases[] = {
      {__LINE__, 1, 1},           // 0.5
      {__LINE__, 0.999, 0},       // 0.4995
      {__LINE__, 255, 128},       // 127.5
      {__LINE__, 253, 127},       // 126.5
      {__LINE__, 508, 254},       // 254
      {__LINE__, 508.998, 254},   // 254.499
      {__LINE__, 509, 255},       // 254.5
      {__LINE__, 600, 255},       // above the range
      {__LINE__, -5, 0},          // below it
      {__LINE__, kInfinity, 255},
      {__LINE__, -kInfinity, 0},
      {__LINE__, kNaN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MappedGrey mapped = MapToGrey(Row({c.value}), {GreyMapping::Kind::Levels, 0, 510});
    ASSERT_EQ(mapped.grey.pixels.size(), 1u);
    EXPECT_EQ(mapped.grey.pixels[0], c.level);
  }
  EXPECT_EQ(MapToGrey(Row({3, 7, kInfinity}), {GreyMapping::Kind::Levels, 7, 7}).grey.pixels,
            (std::vector<std::uint8_t>{0, 0, 0}))
      << "all 0 when HI = LO";
}

TEST(GreyMappingTest, TheFiniteMinimumAndMaximumAreFoundWhereverTheyStand) {
  // Rows of every length up to 9 with the minimum 10 and the maximum 50 at every pair of places,
  // the rest 30, except one NaN and one infinity of each sign where there is room: the
  // extremes always map to 0 and 255, 30 to 127.5 -> 128, and the range is said.
  for (std::size_t length = 2; length <= 9; ++length)
    for (std::size_t low = 0; low < length; ++low)
      for (std::size_t high = 0; high < length; ++high) {
        if (low == high) continue;
        SCOPED_TRACE(std::to_string(length) + " samples, minimum at " + std::to_string(low) + ", maximum at " +
                     std::to_string(high));
        std::vector<double> values(length, 30);
        std::vector<std::uint8_t> expected(length, 128);
        const double strangers[] = {kNaN, kInfinity, -kInfinity};
        const std::uint8_t strangerLevels[] = {0, 255, 0};
        std::size_t next = 0;
        for (std::size_t i = 0; i < length && next < 3; ++i) {
          if (i == low || i == high) continue;
          values[i] = strangers[next];
          expected[i] = strangerLevels[next++];
        }
        values[low] = 10;
        expected[low] = 0;
        values[high] = 50;
        expected[high] = 255;
        const MappedGrey mapped = MapToGrey(Row(values), {});
        EXPECT_EQ(mapped.grey.pixels, expected);
        EXPECT_EQ(mapped.mapping, "levels 10..50 (finite min/max)");
      }
}

}  // namespace
