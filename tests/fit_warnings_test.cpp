/*
 * Checks which warnings FitWarnings raises for a fitted series and the facts of its selection.
 * Series builds a measurement whose fit range spans the given rasters, and QuietFacts supplies
 * facts that add no warning, so a case bends just what it is about. Most tests look for one code
 * through Has; those that compare the output of Codes fix the whole list and its order as well.
 * WithFit overwrites the fitted numbers by hand, to place them just inside or outside a tolerance.
 */
#include "measure/fit_warnings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "measure/log_log_fit.h"

namespace {

using measure::FitWarning;
using measure::FitWarningCode;
using measure::FitWarnings;
using measure::RasterSeries;
using measure::SelectionFacts;
using measure::SeriesMeasurement;

// A series of the rasters with their counts, all in the fit, fitted as a series is.
SeriesMeasurement Series(const std::vector<int>& rasters, const std::vector<std::int64_t>& counts) {
  SeriesMeasurement m;
  std::vector<measure::RasterCount> fitted;
  for (std::size_t k = 0; k < rasters.size(); ++k) {
    // The same counts go to two places: the rasters that the warnings judge, and the points the
    // line is fitted through. They must agree unless a test moves the fit range on purpose.
    m.rasters.push_back({rasters[k], counts[k], std::nullopt});
    fitted.push_back({rasters[k], counts[k]});
  }
  // The end is one past the last raster of the fit, so the whole series is judged.
  m.fitEnd = m.rasters.size();
  m.fit = measure::FitLogLog(fitted);
  return m;
}

// Facts that raise nothing by themselves: many pixels in a large region, nothing cut.
SelectionFacts QuietFacts() { return {100000, 1000, 1000, false}; }

// The names keep the order in which the warnings were raised, so comparing the result with a list
// checks the order too.
std::vector<std::string> Codes(const std::vector<FitWarning>& warnings) {
  std::vector<std::string> codes;
  for (const FitWarning& w : warnings) codes.emplace_back(measure::FitWarningName(w.code));
  return codes;
}

// Looks for one code and ignores the others, because a short table series may well raise more than
// the warning its row is about.
bool Has(const std::vector<FitWarning>& warnings, FitWarningCode code) {
  for (const FitWarning& w : warnings)
    if (w.code == code) return true;
  return false;
}

// Counts that follow N = 1000 * (64 / R)^1.5 closely over 64..8: a straight fit with many boxes.
const std::vector<int> kRasters = {64, 32, 16, 8};
// Each halving of the raster multiplies the count by 2^1.5, about 2.828: 1000, 2828.4, 8000 and
// 22627.4, rounded to whole boxes.
const std::vector<std::int64_t> kStraight = {1000, 2828, 8000, 22627};

TEST(FitWarnings, AStraightFitOfManyBoxesOverManyPixelsHasNone) {
  EXPECT_TRUE(FitWarnings(Series(kRasters, kStraight), QuietFacts()).empty());
}

TEST(FitWarnings, EachThresholdWarnsJustPastItAndNotAtIt) {
  struct Case {
    int line;
    const char* why;
    std::vector<int> rasters;
    std::vector<std::int64_t> counts;
    SelectionFacts facts;
    FitWarningCode code;
    bool warned;
  };
  const SelectionFacts quiet = QuietFacts();
  // Both regions are large and uncut, so the two facts differ in nothing but the pixel count on
  // either side of the threshold of 50.
  const SelectionFacts pixels49{49, 1000, 1000, false}, pixels50{50, 1000, 1000, false};
  // Rows come mostly in pairs around a threshold. With a shorter side of 20, a raster of 11
  // exceeds the half, 10, and warns, while 10 does not. The sides are given in both orders, so the
  // shorter one has to be found rather than assumed to be the first.
  const Case cases[] = {
      {__LINE__, "49 selected pixels are too few", kRasters, kStraight, pixels49, FitWarningCode::FewPixels, true},
      {__LINE__, "50 are enough", kRasters, kStraight, pixels50, FitWarningCode::FewPixels, false},
      {__LINE__, "3 boxes at the largest raster", {8, 4, 2, 1}, {3, 12, 48, 192}, quiet, FitWarningCode::FewBoxes, true},
      {__LINE__, "4 boxes are enough", {8, 4, 2, 1}, {4, 16, 64, 256}, quiet, FitWarningCode::FewBoxes, false},
      {__LINE__, "a raster of 11 over a shorter side of 20", {11, 4, 2, 1}, {4, 16, 64, 256}, {100000, 20, 30, false},
       FitWarningCode::RasterOverRegion, true},
      {__LINE__, "10 is half of it", {10, 4, 2, 1}, {4, 16, 64, 256}, {100000, 30, 20, false},
       FitWarningCode::RasterOverRegion, false},
      {__LINE__, "10 is below half of 21", {10, 4, 2, 1}, {4, 16, 64, 256}, {100000, 21, 40, false},
       FitWarningCode::RasterOverRegion, false},
      {__LINE__, "two rasters, the same count", {4, 2, 1}, {7, 7, 30}, quiet, FitWarningCode::Flat, true},
      {__LINE__, "counts one apart", {4, 2, 1}, {7, 8, 30}, quiet, FitWarningCode::Flat, false},
      {__LINE__, "equal counts need not be neighbours", {8, 4, 2, 1}, {30, 40, 35, 30}, quiet, FitWarningCode::Flat, true},
      {__LINE__, "two points", {4, 2}, {10, 40}, quiet, FitWarningCode::TwoPoints, true},
      {__LINE__, "three points", {4, 2, 1}, {10, 40, 160}, quiet, FitWarningCode::TwoPoints, false},
      {__LINE__, "a raster without boxes is no point", {8, 4, 2}, {0, 10, 40}, quiet, FitWarningCode::TwoPoints, true},
      {__LINE__, "the edge", kRasters, kStraight, {100000, 1000, 1000, true}, FitWarningCode::EdgeBias, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
    const std::vector<FitWarning> warnings = FitWarnings(Series(c.rasters, c.counts), c.facts);
    EXPECT_EQ(Has(warnings, c.code), c.warned);
  }
}

TEST(FitWarnings, OnlyTheRastersOfTheFitRangeAreJudged) {
  // The largest raster has 2 boxes and equals a smaller one's count, but lies outside the fit.
  SeriesMeasurement m = Series({64, 32, 16, 8, 4}, {2, 2, 16, 64, 256});
  // The judged rasters are now 16, 8 and 4 with counts 16, 64 and 256: four times as many boxes at
  // each halving, a straight line with D = 2. Raster 64 is more than half the side of 100, but
  // lies outside the range and must not warn.
  m.fitBegin = 2;
  std::vector<measure::RasterCount> fitted = {{16, 16}, {8, 64}, {4, 256}};
  m.fit = measure::FitLogLog(fitted);
  EXPECT_TRUE(FitWarnings(m, {100000, 100, 100, false}).empty());
  // The range now takes in 64 and 32 while the fit stays at D = 2. Their 2 boxes are too few,
  // their counts are equal, and the slope of 0 between them is far from 2. The region grows to
  // 1000 so that raster 64 stays below half a side.
  m.fitBegin = 0;
  EXPECT_EQ(Codes(FitWarnings(m, {100000, 1000, 1000, false})),
            (std::vector<std::string>{"few_boxes", "flat", "not_straight"}));
}

// The local slopes of rasters 4, 2, 1 with counts 10, 30, 90 are both ln 3 / ln 2; the fit's D
// and SE are set around them.
SeriesMeasurement WithFit(double dimension, std::optional<double> error, std::optional<double> rSquared) {
  // The counts triple at each halving, so both slopes are about 1.585, and a deviation from D
  // comes from the dimension passed in alone.
  SeriesMeasurement m = Series({4, 2, 1}, {10, 30, 90});
  m.fit.dimension = dimension;
  m.fit.dimensionError = error;
  m.fit.rSquared = rSquared;
  return m;
}

TEST(FitWarnings, NotStraightAtLocalSlopesBeyondTheToleranceOrALowRSquaredAndSaysWhich) {
  const double local = std::log(3.0) / std::log(2.0);
  struct Case {
    int line;
    const char* why;
    double dimension;
    std::optional<double> error, rSquared;
    bool warned;
    const char* says;
  };
  // The tolerance is the larger of 0.05 and 3 SE: an SE of 0.001 gives 0.003, so 0.05 holds, while
  // 0.02 gives 0.06. The distances stay 0.0001 off the limit, so that rounding in the logarithms
  // cannot decide a case.
  const Case cases[] = {
      {__LINE__, "0.0499 from D, the tolerance 0.05", local - 0.0499, 0.001, 1.0, false, ""},
      {__LINE__, "0.0501 from D", local - 0.0501, 0.001, 1.0, true, "local slope"},
      {__LINE__, "no SE: the tolerance is 0.05", local + 0.0501, std::nullopt, 1.0, true, "local slope"},
      {__LINE__, "3 SE = 0.06 is the tolerance", local - 0.0599, 0.02, 1.0, false, ""},
      {__LINE__, "past 3 SE", local - 0.0601, 0.02, 1.0, true, "local slope"},
      {__LINE__, "R^2 at 0.99", local, 0.001, 0.99, false, ""},
      {__LINE__, "R^2 below 0.99", local, 0.001, 0.9899, true, "R^2 0.9899"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
    const std::vector<FitWarning> warnings = FitWarnings(WithFit(c.dimension, c.error, c.rSquared), QuietFacts());
    // This has to stop the test on a mismatch: the detail below is read from the last warning,
    // which needs a list that is not empty.
    ASSERT_EQ(Has(warnings, FitWarningCode::NotStraight), c.warned);
    if (c.warned) {
      EXPECT_NE(warnings.back().detail.find(c.says), std::string::npos) << warnings.back().detail;
    }
  }
}

TEST(FitWarnings, ASevenPixelUmbraGetsEveryWarningItDeserves) {
  // N(4) = N(2) = N(1) = 7 over a region of 9 x 9 pixels, the selection at its edge.
  const std::vector<FitWarning> warnings = FitWarnings(Series({16, 8, 4, 2, 1}, {1, 2, 7, 7, 7}), {7, 9, 9, true});
  // Raster 16 has 1 box and exceeds half of 9, and the slopes fall from about 1.8 to 0. Five
  // rasters have boxes, so the two-point warning is absent.
  EXPECT_EQ(Codes(warnings), (std::vector<std::string>{"few_pixels", "few_boxes", "raster_over_region", "flat",
                                                       "not_straight", "edge_bias"}));
  EXPECT_EQ(warnings.front().detail, "7 selected pixels, fewer than 50");
}

}  // namespace
