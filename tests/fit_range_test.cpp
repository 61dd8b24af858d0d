#include "measure/fit_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "measure/boundary_mask.h"
#include "measure/series_measurement.h"
#include "tests/support/fractal_pictures.h"

namespace {

using measure::FitRange;
using measure::RasterSeries;
using measure::StraightestRun;

// The series of the rasters with counts c * R^-d, each rounded, and the factors that bend them.
std::vector<RasterSeries> PowerLaw(const std::vector<int>& rasters, double d, const std::vector<double>& bends) {
  std::vector<RasterSeries> series;
  for (std::size_t k = 0; k < rasters.size(); ++k)
    series.push_back({rasters[k], std::llround(1e7 * std::pow(rasters[k], -d) * bends[k]), std::nullopt});
  return series;
}

TEST(FitRange, TheStraightestRunOfFourFromFourPixelsIsChosen) {
  // Straight over 32..4, bent at 64 and below 4.
  const std::vector<int> rasters = {64, 32, 16, 8, 4, 2, 1};
  const FitRange range = StraightestRun(PowerLaw(rasters, 1.5, {1.3, 1, 1, 1, 1, 0.7, 0.5}));
  EXPECT_EQ(range.begin, 1u);
  EXPECT_EQ(range.end, 5u);
}

TEST(FitRange, OfEquallyStraightRunsTheLongestAndOfEqualLengthTheSmallerRasters) {
  // An exact power law over every raster: the whole run from 4 pixels.
  const std::vector<int> rasters = {128, 64, 32, 16, 8, 4, 2, 1};
  const std::vector<RasterSeries> exact = {{128, 1, {}}, {64, 3, {}}, {32, 9, {}}, {16, 27, {}},
                                           {8, 81, {}},  {4, 243, {}}, {2, 729, {}}, {1, 2187, {}}};
  FitRange range = StraightestRun(exact);
  EXPECT_EQ(range.begin, 0u);
  EXPECT_EQ(range.end, 6u) << "the run ends at the raster 4";
  // Bent at both ends alike, straight over two runs of four: the one of the smaller rasters.
  const std::vector<RasterSeries> two = {{64, 2, {}}, {32, 9, {}}, {16, 27, {}}, {8, 81, {}}, {4, 243, {}}};
  range = StraightestRun(two);
  EXPECT_EQ(range.begin, 1u);
  EXPECT_EQ(range.end, 5u);
}

TEST(FitRange, WithoutARunFromFourPixelsRunsFromAnyRasterAndWithoutAnyRunEveryRaster) {
  const std::vector<RasterSeries> small = PowerLaw({8, 4, 2, 1}, 1.2, {1, 1, 1, 1.1});
  FitRange range = StraightestRun(small);
  EXPECT_EQ(range.begin, 0u);
  EXPECT_EQ(range.end, 4u);
  const std::vector<RasterSeries> three = PowerLaw({4, 2, 1}, 1.2, {1, 1, 1});
  range = StraightestRun(three);
  EXPECT_EQ(range.end - range.begin, 3u);
  // A raster without boxes ends every run through it.
  std::vector<RasterSeries> empty = PowerLaw({64, 32, 16, 8, 4}, 1.2, {1, 1, 1, 1, 1});
  empty[0].boxes = 0;
  range = StraightestRun(empty);
  EXPECT_EQ(range.begin, 1u);
  EXPECT_EQ(range.end, 5u);
}

TEST(FitRange, TheCandidatesArePowersOfTwoUpToAQuarterOfTheShorterSide) {
  EXPECT_EQ(measure::RangeCandidates({1, 1, 100, 60}), (std::vector<int>{8, 4, 2, 1}));
  EXPECT_EQ(measure::RangeCandidates({1, 1, 64, 200}), (std::vector<int>{16, 8, 4, 2, 1}));
  EXPECT_EQ(measure::RangeCandidates({1, 1, 63, 200}), (std::vector<int>{8, 4, 2, 1}));
  EXPECT_EQ(measure::RangeCandidates({5, 5, 7, 7}), (std::vector<int>{1}));
}

// The fit range chosen on exactly self-similar sets comes close to their dimensions, where the
// whole range of powers of two is off by several hundredths.
TEST(FitRange, TheChosenRangeFindsTheDimensionsOfSelfSimilarSets) {
  const double carpet = std::log(8.0) / std::log(3.0), vicsek = std::log(5.0) / std::log(3.0);
  const double triangle = std::log(3.0) / std::log(2.0), koch = std::log(4.0) / std::log(3.0);
  const std::vector<int> powersOfThree = {243, 81, 27, 9, 3, 1};
  struct Case {
    int line;
    const char* name;
    FractalPicture picture;
    std::vector<int> rasters;  // empty: the candidates of the region
    double dimension, tolerance;
  };
  const Case cases[] = {
      {__LINE__, "carpet 729", SierpinskiCarpet(6), {}, carpet, 0.03},
      {__LINE__, "Vicsek 729", VicsekFractal(6), {}, vicsek, 0.03},
      {__LINE__, "Koch curve of generation 7", KochCurve(7), {}, koch, 0.03},
      {__LINE__, "triangle 256", SierpinskiTriangle(256), {}, triangle, 0.03},
      {__LINE__, "triangle 1024", SierpinskiTriangle(1024), {}, triangle, 0.03},
      {__LINE__, "carpet 729, powers of three", SierpinskiCarpet(6), powersOfThree, carpet, 0.005},
      {__LINE__, "Vicsek 729, powers of three", VicsekFractal(6), powersOfThree, vicsek, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    const measure::Region region{1, 1, c.picture.width, c.picture.height};
    measure::SeriesPlan plan{c.rasters.empty() ? measure::RangeCandidates(region) : c.rasters, measure::Grid::Cover, {}};
    plan.chooseFitRange = true;
    const measure::SeriesMeasurement m = measure::MeasureSeries(c.picture.Mask(), region, plan);
    ASSERT_TRUE(m.fit.dimension);
    EXPECT_NEAR(*m.fit.dimension, c.dimension, c.tolerance);
    EXPECT_GE(m.fitEnd - m.fitBegin, measure::kShortestFitRun);
  }
}

// The outline of a filled set whose edge has a known dimension, and of sets that are all edge.
TEST(FitRange, TheChosenRangeFindsTheDimensionsOfOutlines) {
  struct Case {
    int line;
    const char* name;
    FractalPicture picture;
    double dimension;
  };
  const Case cases[] = {
      {__LINE__, "Koch snowflake of generation 6", FilledKochSnowflake(6), std::log(4.0) / std::log(3.0)},
      {__LINE__, "triangle 1024", SierpinskiTriangle(1024), std::log(3.0) / std::log(2.0)},
      {__LINE__, "carpet 729", SierpinskiCarpet(6), std::log(8.0) / std::log(3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    const measure::Region region{1, 1, c.picture.width, c.picture.height};
    measure::SeriesPlan plan{measure::RangeCandidates(region), measure::Grid::Cover, {}};
    plan.chooseFitRange = true;
    const measure::SeriesMeasurement m = measure::MeasureSeries(measure::BoundaryMask(c.picture.Mask()), region, plan);
    ASSERT_TRUE(m.fit.dimension);
    EXPECT_NEAR(*m.fit.dimension, c.dimension, 0.03);
  }
}

}  // namespace
