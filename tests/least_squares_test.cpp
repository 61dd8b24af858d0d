/*
 * Checks line fitting from running sums: points are added one by one to FitSums, FitLine turns the
 * sums into intercept a and slope b, and ResidualDeviation turns the squared residuals and the
 * count into a spread. The residuals need the finished line, so the samples are gone through a
 * second time. Both functions give an empty result when the data cannot determine one, and the
 * tests check for that.
 */
#include "measure/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Sample {
  double x, y;
};

FitSums SumsOf(const std::vector<Sample>& samples) {
  FitSums sums;
  for (const Sample& p : samples) AddPoint(sums, p.x, p.y);
  return sums;
}

double SumOfSquaredResiduals(const FittedLine& line, const std::vector<Sample>& samples) {
  double ssr = 0;
  for (const Sample& p : samples) ssr += SquaredResidual(line, p.x, p.y);
  return ssr;
}

TEST(LeastSquaresTest, LineThroughOneMeasurementHasTheNegativeDimensionAsSlope) {
  // Rasters 8 and 4 with counts 1000 and 3000.
  const std::vector<Sample> samples = {{std::log(8.0), std::log(1000.0)}, {std::log(4.0), std::log(3000.0)}};
  const auto line = FitLine(SumsOf(samples));
  ASSERT_TRUE(line);
  // From the first point to the second, y rises by ln 3 while x falls by ln 2, so the slope is
  // about -1.585; the intercept then follows from the point at ln 8.
  EXPECT_NEAR(line->b, -std::log(3.0) / std::log(2.0), 1e-12);
  EXPECT_NEAR(line->a, std::log(1000.0) + std::log(3.0) / std::log(2.0) * std::log(8.0), 1e-12);
  EXPECT_NEAR(line->a, 10.20359, 5e-6);
  EXPECT_NEAR(SumOfSquaredResiduals(*line, samples), 0, 1e-24);
  EXPECT_FALSE(ResidualDeviation(0, 2)) << "s needs more than two records";
}

TEST(LeastSquaresTest, AgreesWithTheFitFromCentredSums) {
  const std::vector<Sample> samples = {{2.07944, 6.90776}, {1.38629, 8.00637}, {2.77259, 5.70378},
                                       {1.38629, 8.10000}, {0.69315, 9.21034}, {2.07944, 6.80000},
                                       {3.46574, 4.60517}};
  // This works the same line out from deviations about the means, a route that does not go through
  // FitSums, so the two results check each other.
  double meanX = 0, meanY = 0;
  for (const Sample& p : samples) {
    meanX += p.x / samples.size();
    meanY += p.y / samples.size();
  }
  double sxx = 0, sxy = 0;
  for (const Sample& p : samples) {
    sxx += (p.x - meanX) * (p.x - meanX);
    sxy += (p.x - meanX) * (p.y - meanY);
  }
  const double b = sxy / sxx;
  const double a = meanY - b * meanX;
  double ssr = 0;
  for (const Sample& p : samples) ssr += (p.y - a - b * p.x) * (p.y - a - b * p.x);
  const double s = std::sqrt(ssr / (samples.size() - 2));

  const FitSums sums = SumsOf(samples);
  EXPECT_EQ(sums.n, 7);
  const auto line = FitLine(sums);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->a, a, 1e-12);
  EXPECT_NEAR(line->b, b, 1e-12);
  const auto deviation = ResidualDeviation(SumOfSquaredResiduals(*line, samples), sums.n);
  ASSERT_TRUE(deviation);
  EXPECT_NEAR(*deviation, s, 1e-12);
  EXPECT_GT(*deviation, 0.01) << "the samples do not lie on one line";
}

TEST(LeastSquaresTest, NoLineWithoutTwoDistinctValuesOfX) {
  EXPECT_FALSE(FitLine(SumsOf({{2.0, 5.0}}))) << "one record";
  EXPECT_FALSE(FitLine(SumsOf({{1.0, 5.0}, {1.0, 6.0}}))) << "Dn is exactly zero";
  // Three records at ln 8: rounding leaves Dn a little off zero, and the quotients would be a
  // line of enormous slope through nothing in particular.
  const FitSums same = SumsOf({{std::log(8.0), 5.0}, {std::log(8.0), 6.0}, {std::log(8.0), 7.0}});
  // Confirms that rounding really leaves a nonzero value here; otherwise a plain comparison with
  // zero would be enough to pass.
  ASSERT_NE(static_cast<double>(same.n) * same.sxx - same.sx * same.sx, 0) << "the case this row is for";
  EXPECT_FALSE(FitLine(same));
}

TEST(LeastSquaresTest, SumsThatAreNotFiniteGiveNoLine) {
  FitSums sums = SumsOf({{1.0, 1.0}, {2.0, 2.0}});
  sums.sxx = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(FitLine(sums));
}

TEST(LeastSquaresTest, CountsRecordsBeyondSixteenBits) {
  // 40000 records one unit above or below the line y = 1 + 2x at x = 1 and x = 2; a 16-bit
  // count would have wrapped to a negative n.
  FitSums sums;
  std::vector<Sample> samples;
  for (int i = 0; i < 40000; ++i) {
    const double x = i % 2 + 1.0;
    // Four steps give (1, 4), (2, 6), (1, 2) and (2, 4). At each x the offsets cancel, so the line
    // stays 1 + 2x and the squared residuals add up to 40000.
    samples.push_back({x, 1 + 2 * x + (i % 4 < 2 ? 1 : -1)});
  }
  for (const Sample& p : samples) AddPoint(sums, p.x, p.y);
  EXPECT_EQ(sums.n, 40000);
  const auto line = FitLine(sums);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->a, 1, 1e-9);
  EXPECT_NEAR(line->b, 2, 1e-9);
  const auto s = ResidualDeviation(SumOfSquaredResiduals(*line, samples), sums.n);
  ASSERT_TRUE(s);
  EXPECT_NEAR(*s, std::sqrt(40000.0 / 39998.0), 1e-9);
}

TEST(LeastSquaresTest, ResidualDeviationIsTheRootOfSsrOverNMinusTwo) {
  // The root of 8 / (4 - 2) is 2. A perfect fit of three points gives a real 0, while counts of 2
  // and 1 would divide by zero or by a negative number and give no value.
  EXPECT_DOUBLE_EQ(ResidualDeviation(8, 4).value(), 2.0);
  EXPECT_EQ(ResidualDeviation(0, 3).value(), 0.0);
  EXPECT_FALSE(ResidualDeviation(8, 2));
  EXPECT_FALSE(ResidualDeviation(8, 1));
}

}  // namespace
