/*
 * Checks StatisticsOf on F32 and F64 planes, where NaN is counted as undefined and infinities are
 * passed over. Vectors of values are copied into a plane by PlaneOf, and for random rows the
 * result must equal what CountedOneByOne finds in the same vector. The generator has a fixed seed,
 * so a failing row comes back on the next run. Rows without a finite value are checked apart,
 * against written-out results.
 */
#include "image/plane_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

template <typename T>
SamplePlane PlaneOf(SampleType type, const std::vector<T>& values, int width) {
  // The width must divide the number of values: the height is an integer quotient, so 7 values at
  // width 3 would make a plane of 6 samples and the copy would run past its end. T must also be
  // the sample type that `type` names.
  SamplePlane plane = SamplePlane::Zeroed(type, width, static_cast<int>(values.size()) / width, "test");
  std::copy(values.begin(), values.end(), plane.As<T>());
  return plane;
}

// The statistics as a plain loop over the values finds them.
template <typename T>
PlaneStatistics CountedOneByOne(const std::vector<T>& values) {
  PlaneStatistics expected;
  bool anyFinite = false;
  for (const T v : values) {
    // NaN has to be counted before the next line skips it; an infinity is skipped without being
    // counted.
    if (std::isnan(v)) ++expected.undefined;
    if (!std::isfinite(v)) continue;
    // The first finite value sets both extremes. Without anyFinite, a row of positive values would
    // keep the initial low.
    if (!anyFinite || v < expected.low) expected.low = v;
    if (!anyFinite || v > expected.high) expected.high = v;
    anyFinite = true;
  }
  return expected;
}

// Random reals with NaN and infinities of both signs among them, and the extremes at random
// places: every length up to a few vector steps, so that each lane and every length of the
// remainder holds an extreme or a stranger somewhere, and a whole frame's row.
template <typename T>
void CheckRandomRows(SampleType type) {
  std::mt19937 random(7);
  std::uniform_real_distribution<T> value(-1000, 1000);
  std::uniform_int_distribution<int> kind(0, 9);
  const T strangers[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                         -std::numeric_limits<T>::infinity()};
  std::vector<int> lengths;
  for (int length = 1; length <= 70; ++length) lengths.push_back(length);
  lengths.push_back(4099 * 3);
  for (const int length : lengths)
    for (int draw = 0; draw < 20; ++draw) {
      std::vector<T> values(static_cast<std::size_t>(length));
      // Two draws in ten give a stranger, and a second draw picks which: 0, 3, 6 and 9 give NaN,
      // the other six digits are shared by the infinities.
      for (T& v : values) v = kind(random) < 2 ? strangers[kind(random) % 3] : value(random);
      SCOPED_TRACE(std::to_string(length) + " values, draw " + std::to_string(draw));
      const PlaneStatistics expected = CountedOneByOne(values);
      // Width 3 is used just where it divides the length, so 12297 values become 4099 rows of 3
      // while 70 values become 70 rows of 1.
      const PlaneStatistics found = StatisticsOf(PlaneOf(type, values, length % 3 == 0 ? 3 : 1));
      EXPECT_EQ(found.low, expected.low);
      EXPECT_EQ(found.high, expected.high);
      EXPECT_EQ(found.undefined, expected.undefined);
    }
}

TEST(PlaneStatisticsTest, RealPlanesGiveTheFiniteExtremesAndTheNaNCountWhereverTheyStand) {
  CheckRandomRows<float>(SampleType::F32);
  CheckRandomRows<double>(SampleType::F64);
}

TEST(PlaneStatisticsTest, RealPlanesWithoutAFiniteValueGiveZeroToZero) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    int line;
    std::vector<double> values;
    std::int64_t undefined;
  };
  const Case cases[] = {
      {__LINE__, std::vector<double>(37, kNaN), 37},
      {__LINE__, std::vector<double>(37, kInfinity), 0},
      {__LINE__, {kInfinity, -kInfinity, kNaN, kInfinity, -kInfinity, kNaN, kInfinity, -kInfinity, kNaN}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Narrowing to float keeps NaN and the infinities what they are, so one expected count serves
    // both sample types.
    std::vector<float> floats(c.values.begin(), c.values.end());
    for (const PlaneStatistics found : {StatisticsOf(PlaneOf(SampleType::F64, c.values, 1)),
                                        StatisticsOf(PlaneOf(SampleType::F32, floats, 1))}) {
      EXPECT_EQ(found.low, 0);
      EXPECT_EQ(found.high, 0);
      EXPECT_EQ(found.undefined, c.undefined);
    }
  }
}

}  // namespace
