/*
 * Checks the straight-line fit of ln(boxes) against ln(raster), whose negated slope is the
 * dimension, together with the two-raster quotient and the summary of a sample. Reference
 * recomputes each statistic of the fit independently, and ExpectClose compares both value and
 * presence, since a statistic that the data cannot determine is an empty optional. The remaining
 * tests use inputs whose results can be worked out by hand.
 */
#include "measure/log_log_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "measure/sample_summary.h"

namespace {

using measure::FitLogLog;
using measure::LogLogFit;
using measure::RasterCount;

// The textbook fit from centred sums, written apart from the program's own: slope
// Sxy / Sxx about the means, s from the residuals, the slope's standard error s / sqrt(Sxx),
// R^2 = 1 - SSR / Syy. Rasters with no box are left out first.
struct ReferenceFit {
  // d needs two different rasters, r2 also needs counts that vary, and se and s need more than two
  // points; otherwise they stay empty.
  std::optional<double> d, se, r2, s;
  int points = 0;
};

ReferenceFit Reference(const std::vector<RasterCount>& counts) {
  std::vector<double> x, y;
  for (const RasterCount& c : counts) {
    // ln 0 is minus infinity and would spoil every sum.
    if (c.boxes == 0) continue;
    x.push_back(std::log(static_cast<double>(c.raster)));
    y.push_back(std::log(static_cast<double>(c.boxes)));
  }
  ReferenceFit fit;
  // Set before the early return, so the number of usable points is reported even when no line
  // exists.
  fit.points = static_cast<int>(x.size());
  const double n = static_cast<double>(x.size());
  double meanX = 0, meanY = 0;
  for (std::size_t i = 0; i < x.size(); ++i) meanX += x[i] / n, meanY += y[i] / n;
  double sxx = 0, sxy = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - meanX) * (x[i] - meanX);
    sxy += (x[i] - meanX) * (y[i] - meanY);
    syy += (y[i] - meanY) * (y[i] - meanY);
  }
  // Rounding in the mean can leave a tiny sxx for equal rasters, so the test is not against exact
  // zero. Rasters that really differ stay far above the limit: 255 and 256 give about 8e-6.
  if (x.size() < 2 || sxx < 1e-20) return fit;
  const double slope = sxy / sxx, intercept = meanY - slope * meanX;
  double ssr = 0;
  for (std::size_t i = 0; i < x.size(); ++i) ssr += (y[i] - intercept - slope * x[i]) * (y[i] - intercept - slope * x[i]);
  // Counts grow as the raster shrinks, so the slope is negative: 1000 boxes at 8 and 3000 at 4
  // give ln 3 / -ln 2 = -1.585, hence D = 1.585.
  fit.d = -slope;
  // In the flat case each count is 1 and ln 1 = 0, so syy is exactly 0 and the quotient would be
  // undefined.
  if (syy > 0) fit.r2 = 1 - ssr / syy;
  // Two points leave no degrees of freedom: n - 2 would be a zero divisor.
  if (x.size() > 2) {
    fit.s = std::sqrt(ssr / (n - 2));
    fit.se = *fit.s / std::sqrt(sxx);
  }
  return fit;
}

// The tolerance is relative for values above 1 and absolute below, so results near 0 are not held
// to an impossible precision. A failed ASSERT leaves only this helper; the caller goes on to the
// next statistic.
void ExpectClose(const std::optional<double>& actual, const std::optional<double>& expected, const char* what) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
  if (expected) {
    EXPECT_NEAR(*actual, *expected, 1e-11 * std::max(1.0, std::abs(*expected))) << what;
  }
}

TEST(LogLogFitTest, EqualsTheTextbookFitFromCentredSums) {
  struct Case {
    int line;
    std::vector<RasterCount> counts;
  };
  const Case cases[] = {
      {__LINE__, {{64, 12}, {32, 41}, {16, 150}, {8, 530}, {4, 1900}, {2, 6800}}},   // a rough spot
      {__LINE__, {{8, 1000}, {4, 3000}}},                                              // n = 2: no s, no SE
      {__LINE__, {{27, 1}, {9, 8}, {3, 64}, {1, 512}}},                                // exact: D = ln 8 / ln 3
      {__LINE__, {{64, 0}, {32, 3}, {16, 9}, {8, 40}}},                                // N = 0 left out
      {__LINE__, {{256, 1}, {128, 1}, {64, 1}}},                                       // flat: D 0, no R^2
      {__LINE__, {{30, 5}, {20, 11}, {12, 17}, {7, 60}, {3, 250}}},                    // uneven rasters
      {__LINE__, {{16, 0}, {8, 0}}},                                                   // nothing found
      {__LINE__, {{16, 5}}},                                                           // one raster
      {__LINE__, {{16, 0}, {8, 7}}},                                                   // one raster left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const LogLogFit fit = FitLogLog(c.counts);
    const ReferenceFit expected = Reference(c.counts);
    EXPECT_EQ(fit.points, expected.points);
    ExpectClose(fit.dimension, expected.d, "D");
    ExpectClose(fit.dimensionError, expected.se, "SE");
    ExpectClose(fit.rSquared, expected.r2, "R^2");
    ExpectClose(fit.residualDeviation, expected.s, "s");
    std::vector<int> rasters;
    std::vector<std::int64_t> boxes;
    for (const RasterCount& count : c.counts) rasters.push_back(count.raster), boxes.push_back(count.boxes);
    // Compared without a tolerance, and an empty result must match an empty one.
    EXPECT_EQ(measure::DimensionFit(rasters).Of(boxes), fit.dimension) << "the dimension alone, to the last digit";
  }
}

TEST(LogLogFitTest, TwoRastersGiveTheLineThroughBoth) {
  const std::vector<RasterCount> counts = {{8, 1000}, {4, 3000}};
  const LogLogFit fit = FitLogLog(counts);
  ASSERT_TRUE(fit.dimension && fit.rSquared && fit.intercept);
  EXPECT_NEAR(*fit.dimension, std::log(3.0) / std::log(2.0), 1e-13);
  EXPECT_NEAR(*fit.rSquared, 1, 1e-13);
  // ln 1000 + D * ln 8 = ln 1000 + 3 ln 3 = ln 27000, about 10.20359.
  EXPECT_NEAR(*fit.intercept, 10.20359, 5e-6) << "the intercept the graph shows for this measurement";
}

// The three points stand on one vertical line at ln 8, so points can be 3 while no statistic
// exists.
TEST(LogLogFitTest, NoLineWhenEveryPointHasTheSameRaster) {
  const std::vector<RasterCount> counts = {{8, 100}, {8, 200}, {8, 300}};
  const LogLogFit fit = FitLogLog(counts);
  EXPECT_EQ(fit.points, 3);
  EXPECT_FALSE(fit.dimension || fit.intercept || fit.dimensionError || fit.rSquared || fit.residualDeviation);
}

TEST(LogLogFitTest, AnExactPowerLawHasNoResidual) {
  const std::vector<RasterCount> counts = {{27, 1}, {9, 8}, {3, 64}, {1, 512}};
  const LogLogFit fit = FitLogLog(counts);
  ASSERT_TRUE(fit.residualDeviation && fit.dimensionError);
  EXPECT_NEAR(*fit.dimension, std::log(8.0) / std::log(3.0), 1e-13);
  // A square root magnifies rounding left in a sum of squares: 1e-16 becomes 1e-8. The bound is
  // therefore much wider than the one for the dimension.
  EXPECT_NEAR(*fit.residualDeviation, 0, 1e-7);
  EXPECT_NEAR(*fit.dimensionError, 0, 1e-7);
}

TEST(PairDimensionTest, IsTheQuotientOfTheLogarithmsOfTheRatios) {
  EXPECT_EQ(measure::PairDimension({8, 1000}, {4, 3000}), std::log(3000.0 / 1000) / std::log(8.0 / 4));
  // Equal counts give a real dimension of 0, unlike the empty result for a zero count or equal
  // rasters.
  EXPECT_EQ(measure::PairDimension({32, 50}, {16, 50}), 0.0);
  EXPECT_FALSE(measure::PairDimension({8, 0}, {4, 3000}));
  EXPECT_FALSE(measure::PairDimension({8, 10}, {4, 0}));
  EXPECT_FALSE(measure::PairDimension({8, 10}, {8, 20})) << "equal rasters have no dimension";
}

measure::SampleSummary Summarize(const std::vector<double>& values) {
  measure::SummaryAccumulator accumulator;
  for (double v : values) accumulator.Add(v);
  return accumulator.Result();
}

TEST(SampleSummaryTest, MinimumMeanSampleDeviationAndMaximum) {
  const std::vector<double> values = {4, 8, 6, 2};
  const measure::SampleSummary summary = Summarize(values);
  EXPECT_EQ(summary.count, 4);
  EXPECT_EQ(summary.minimum, 2.0);
  EXPECT_EQ(summary.maximum, 8.0);
  EXPECT_EQ(summary.mean, 5.0);
  ASSERT_TRUE(summary.standardDeviation);
  // The squared distances from the mean 5 are 1, 9, 1 and 9, so the deviation is sqrt(20 / 3),
  // about 2.58.
  EXPECT_NEAR(*summary.standardDeviation, std::sqrt(20.0 / 3), 1e-14) << "divided by n - 1";

  const std::vector<double> one = {1.7};
  EXPECT_FALSE(Summarize(one).standardDeviation) << "one value has no sample deviation";
  EXPECT_EQ(Summarize(one).mean, 1.7);
  EXPECT_FALSE(Summarize({}).mean);

  // 0.1 has no exact binary form, so a plain sum divided by 7 may miss it in the last digit; the
  // exact comparisons here allow no such drift.
  const std::vector<double> same(7, 0.1);
  EXPECT_EQ(Summarize(same).mean, 0.1) << "the mean of equal values is that value";
  EXPECT_EQ(Summarize(same).standardDeviation, 0.0);
}

}  // namespace
