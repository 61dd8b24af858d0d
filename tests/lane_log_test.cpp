// The vector logarithm against the long-double logarithm of the C library, over every exponent
// (subnormal numbers too) and where its two formulas meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "measure/lane_log.h"

namespace {

// |ln x - exact| in units of the last place of the exact value rounded to a double.
double UlpsOff(double x, double ln) {
  const long double exact = std::log(static_cast<long double>(x));
  const double rounded = static_cast<double>(exact);
  if (rounded == 0) return ln == 0 ? 0 : INFINITY;
  const double ulp = std::nextafter(std::abs(rounded), INFINITY) - std::abs(rounded);
  return static_cast<double>(std::abs(static_cast<long double>(ln) - exact) / ulp);
}

double WorstUlps(const std::vector<double>& x) {
  double worst = 0;
  for (std::size_t i = 0; i + measure::kLanes <= x.size(); i += measure::kLanes) {
    measure::Lanes in, out;
    measure::Load(in, x.data() + i);
    measure::LogOfLanes(in, out);
    for (std::size_t lane = 0; lane < measure::kLanes; ++lane) {
      SCOPED_TRACE(x[i + lane]);
      const double off = UlpsOff(x[i + lane], out[lane]);
      worst = std::max(worst, off);
      EXPECT_LT(off, 1.0);
      if (off >= 1.0) return worst;
    }
  }
  return worst;
}

TEST(LaneLogTest, IsWithinOneUlpOverEveryExponent) {
  std::mt19937_64 random(11);
  std::vector<double> x(1 << 18);
  // Every positive finite double is equally likely by its bits: each exponent, subnormals too.
  for (double& v : x) {
    std::uint64_t bits = random() % 0x7ff0000000000000;
    if (bits == 0) bits = 1;
    std::memcpy(&v, &bits, sizeof v);
  }
  WorstUlps(x);
}

TEST(LaneLogTest, IsWithinOneUlpNearOneAndWhereItsFormulasMeet) {
  // Around 1 (ln near 0, the hardest relative error) and around the mantissas where the reduction
  // turns to the next power of two (sqrt 2) and where the split-out square begins and ends.
  std::vector<double> x;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> near(-1, 1);
  for (const double centre : {1.0, std::sqrt(2.0), std::sqrt(0.5), 1.38, 1.42, 0.69, 0.71, 2.0, 0.5})
    for (const double scale : {1e-15, 1e-9, 1e-4, 1e-2})
      for (int k = 0; k < 512; ++k) x.push_back(centre * (1 + scale * near(random)));
  WorstUlps(x);
}

TEST(LaneLogTest, HitsExactValues) {
  EXPECT_EQ(measure::LogOf(1.0), 0.0);
  // k ln 2 for the powers of two, from the smallest subnormal to the largest power.
  for (const int k : {-1074, -1060, -1022, -1, 1, 10, 1023}) {
    SCOPED_TRACE(k);
    EXPECT_LT(UlpsOff(std::ldexp(1.0, k), measure::LogOf(std::ldexp(1.0, k))), 1.0);
  }
  EXPECT_LT(UlpsOff(1.7976931348623157e308, measure::LogOf(1.7976931348623157e308)), 1.0);
}

}  // namespace
