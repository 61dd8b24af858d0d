/*
 * Checks MeasureSeries and the counting functions beneath it against slow counts taken straight
 * from the definition of a box grid. A Picture becomes a WindowMask, Measure runs a plan on it,
 * and the scans read the same pixels to get a count for each raster and origin. ReferenceDimension
 * turns such counts into a slope and SpreadOf sums up the values over origins, so counts, spreads
 * and fits are each compared with an independent result. Other tests use shapes of known
 * dimension, weighted enumeration for huge rasters, and the limits on a plan's cost. Coordinates
 * count from 1 and region borders are inclusive.
 */
#include "measure/series_measurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "measure/all_origins.h"
#include "measure/fit_range.h"
#include "measure/grid_origins.h"

namespace {

using measure::BrightnessWindow;
using measure::GreyView;
using measure::MeasureSeries;
using measure::Grid;
using measure::OriginPlan;
using measure::Region;
using measure::SeriesMeasurement;
using measure::SeriesPlan;
using measure::WindowMask;

// A seed plan has one fixed grid, so its measurement reports 0 origins and no figures over
// origins.
SeriesPlan SeedPlan(std::vector<int> rasters) { return {std::move(rasters), Grid::Seed, {}}; }
// The first raster R sets the origins, R * R of them, and smaller rasters see the same shifts
// modulo their own size. The lists in these tests therefore run from the largest raster down.
SeriesPlan EveryOriginPlan(std::vector<int> rasters) {
  return {std::move(rasters), Grid::Cover, {OriginPlan::Kind::All, 0}};
}
SeriesPlan SpreadPlan(std::vector<int> rasters, std::int64_t count) {
  return {std::move(rasters), Grid::Cover, {OriginPlan::Kind::Spread, count}};
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
  int At(int column, int row) const { return pixels[static_cast<std::size_t>((row - 1) * width + column - 1)]; }
  void Set(int column, int row, int value) {
    pixels[static_cast<std::size_t>((row - 1) * width + column - 1)] = static_cast<std::uint8_t>(value);
  }
  GreyView View() const { return {pixels.data(), width, height, width}; }
};

// Brightness is at least 1 for a spot and 0 elsewhere, so a window from 1 to 255 selects exactly
// the spots. A share of 0 gives an empty picture to draw on.
Picture RandomPicture(int width, int height, int spotsIn100, std::uint32_t seed) {
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> chance(0, 99), brightness(1, 255);
  for (std::uint8_t& p : picture.pixels) p = chance(random) < spotsIn100 ? static_cast<std::uint8_t>(brightness(random)) : 0;
  return picture;
}

SeriesMeasurement Measure(const Picture& picture, const BrightnessWindow& window, const Region& region,
                          const SeriesPlan& plan) {
  return MeasureSeries(WindowMask::Build(picture.View(), window), region, plan);
}

// The covering grid read literally: the box of a region pixel (x, y) in the window is
// (floor((x - (x1 - dx)) / R), floor((y - (y1 - dy)) / R)), and the count is the number of
// distinct boxes. dx and dy are taken as they are, not reduced modulo R.
std::int64_t CoveringCountByScan(const Picture& picture, const BrightnessWindow& window, const Region& region,
                                 int raster, int dx, int dy) {
  // A set counts a box once however many pixels it holds. The region must lie inside the picture,
  // since pixels are read without a bounds check.
  std::set<std::pair<int, int>> boxes;
  for (int y = region.y1; y <= region.y2; ++y)
    for (int x = region.x1; x <= region.x2; ++x) {
      const int value = picture.At(x, y);
      if (value < window.low || value > window.high) continue;
      // With x1 = 5, dx = 3 and raster 8 the grid starts at column 2: column 9 has offset 7 and
      // lies in box 0, column 10 has offset 8 and opens box 1.
      const auto box = [&](int offset) { return static_cast<int>(std::floor(static_cast<double>(offset) / raster)); };
      boxes.insert({box(x - (region.x1 - dx)), box(y - (region.y1 - dy))});
    }
  return static_cast<std::int64_t>(boxes.size());
}

// The slope of the textbook fit of ln N on ln R over the rasters with boxes, from centred sums;
// empty without two distinct rasters.
std::optional<double> ReferenceDimension(const std::vector<int>& rasters, const std::vector<std::int64_t>& counts) {
  std::vector<double> x, y;
  for (std::size_t k = 0; k < rasters.size(); ++k) {
    // A raster without boxes has no logarithm to fit and is left out, so the fit may rest on fewer
    // points than there are rasters.
    if (counts[k] == 0) continue;
    x.push_back(std::log(rasters[k]));
    y.push_back(std::log(static_cast<double>(counts[k])));
  }
  if (x.size() < 2) return std::nullopt;
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= static_cast<double>(x.size()), my /= static_cast<double>(x.size());
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) sxx += (x[i] - mx) * (x[i] - mx), sxy += (x[i] - mx) * (y[i] - my);
  // The count falls as the raster grows, so the sign is turned to make the dimension positive.
  // Rasters 4 and 2 with counts 1 and 4 give sxy = -(ln 2)^2 and sxx = (ln 2)^2 / 2, hence 2. The
  // rasters must differ, or sxx is 0.
  return -sxy / sxx;
}

struct Spread {
  double min = 0, mean = 0, sd = 0, max = 0;
};

// Needs at least one value, since the first one starts both minimum and maximum. The deviation
// divides by n - 1: the values 1 and 3 give the square root of 2, not 1. A single value gives 0.
Spread SpreadOf(const std::vector<double>& values) {
  Spread s{values[0], 0, 0, values[0]};
  for (double v : values) s.min = std::min(s.min, v), s.max = std::max(s.max, v), s.mean += v;
  s.mean /= static_cast<double>(values.size());
  for (double v : values) s.sd += (v - s.mean) * (v - s.mean);
  s.sd = values.size() > 1 ? std::sqrt(s.sd / static_cast<double>(values.size() - 1)) : 0;
  return s;
}

// The actual value is optional so that a missing figure fails the test instead of being read. The
// ASSERT leaves only this helper, and the caller goes on to its next figure. The tolerance is
// relative above 1 and absolute below: 4000 may be off by 4e-6, 0.5 by 1e-9.
void ExpectNear(const std::optional<double>& actual, double expected, const char* what) {
  ASSERT_TRUE(actual) << what;
  EXPECT_NEAR(*actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

// Every figure of a measurement over origins, against the literal count at every origin.
void ExpectEqualsScanAtOrigins(const Picture& picture, const BrightnessWindow& window, const Region& region,
                               const SeriesPlan& plan, const std::vector<measure::GridOrigin>& origins) {
  const SeriesMeasurement m = Measure(picture, window, region, plan);
  // The sizes are asserted first because the loops below index the measured rasters by position in
  // the plan.
  ASSERT_EQ(m.origins, static_cast<std::int64_t>(origins.size()));
  ASSERT_EQ(m.rasters.size(), plan.rasters.size());
  // Indexed by origin and then by raster. The spreads read it down one raster over all origins,
  // the fits along one origin over all rasters.
  std::vector<std::vector<std::int64_t>> counts(origins.size());
  for (std::size_t o = 0; o < origins.size(); ++o)
    for (int raster : plan.rasters)
      counts[o].push_back(CoveringCountByScan(picture, window, region, raster, origins[o].dx, origins[o].dy));
  for (std::size_t r = 0; r < plan.rasters.size(); ++r) {
    SCOPED_TRACE(testing::Message() << "raster " << plan.rasters[r]);
    std::vector<double> values;
    for (const auto& atOrigin : counts) values.push_back(static_cast<double>(atOrigin[r]));
    const Spread expected = SpreadOf(values);
    const measure::RasterSeries& series = m.rasters[r];
    EXPECT_EQ(series.raster, plan.rasters[r]);
    EXPECT_EQ(series.boxes, static_cast<std::int64_t>(expected.min)) << "the smallest cover";
    ASSERT_TRUE(series.overOrigins);
    ExpectNear(series.overOrigins->minimum, expected.min, "n_min");
    ExpectNear(series.overOrigins->mean, expected.mean, "n_mean");
    ExpectNear(series.overOrigins->maximum, expected.max, "n_max");
    if (origins.size() > 1) ExpectNear(series.overOrigins->standardDeviation, expected.sd, "n_sd");
  }
  std::vector<double> dimensions;
  // An origin counts only if at least two of its rasters have boxes. In a covering grid any
  // selected pixel occupies a box of every raster at every origin, so a plan of two or more
  // rasters gets a dimension at all origins, or at none when the window is empty.
  for (const auto& atOrigin : counts)
    if (const auto d = ReferenceDimension(plan.rasters, atOrigin)) dimensions.push_back(*d);
  ASSERT_EQ(m.dimensionOverOrigins.count, static_cast<std::int64_t>(dimensions.size()));
  if (!dimensions.empty()) {
    const Spread expected = SpreadOf(dimensions);
    ExpectNear(m.dimensionOverOrigins.minimum, expected.min, "d_min");
    ExpectNear(m.dimensionOverOrigins.mean, expected.mean, "d_mean");
    ExpectNear(m.dimensionOverOrigins.maximum, expected.max, "d_max");
    if (dimensions.size() > 1) ExpectNear(m.dimensionOverOrigins.standardDeviation, expected.sd, "d_sd");
  }
  // The smallest counts of different rasters may come from different origins, so this fit is a
  // figure of its own and need not equal the dimension at any single origin.
  std::vector<std::int64_t> smallest;
  for (const measure::RasterSeries& series : m.rasters) smallest.push_back(series.boxes);
  const auto expectedFit = ReferenceDimension(plan.rasters, smallest);
  ASSERT_EQ(m.fit.dimension.has_value(), expectedFit.has_value());
  if (expectedFit) ExpectNear(m.fit.dimension, *expectedFit, "the fit of the smallest counts");
}

TEST(SeriesMeasurementTest, EveryOriginEqualsTheLiteralCountAtEachOrigin) {
  struct Case {
    int line;
    int width, height, spotsIn100;
    BrightnessWindow window;
    Region region;
    std::vector<int> rasters;
  };
  const Case cases[] = {
      {__LINE__, 23, 17, 10, {100, 255}, {1, 1, 23, 17}, {4, 2, 1}},
      {__LINE__, 40, 31, 4, {1, 255}, {5, 3, 37, 29}, {8, 3}},          // 8 is no multiple of 3
      {__LINE__, 12, 12, 30, {1, 255}, {3, 3, 8, 7}, {16, 5}},          // rasters beyond the region
      {__LINE__, 9, 9, 50, {1, 255}, {7, 7, 7, 7}, {3, 1}},             // a one-pixel region
      {__LINE__, 20, 20, 20, {255, 255}, {1, 1, 20, 20}, {4, 2}},        // a window that may hold nothing
      {__LINE__, 64, 50, 2, {1, 255}, {1, 1, 64, 50}, {16, 8, 4, 2}},
      {__LINE__, 30, 30, 15, {50, 60}, {2, 4, 29, 25}, {6, 4, 3}},
      // Rasters beyond both sides, beyond one side only, and not dividing one another.
      {__LINE__, 24, 20, 5, {1, 255}, {1, 1, 24, 20}, {96, 48}},
      {__LINE__, 24, 200, 3, {1, 255}, {2, 3, 23, 190}, {64, 32}},
      {__LINE__, 10, 7, 30, {1, 255}, {1, 1, 10, 7}, {37, 11, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The line number is also the random seed, so moving a row in the file changes its picture.
    // The expectation is computed from that same picture and moves with it.
    const Picture picture = RandomPicture(c.width, c.height, c.spotsIn100, static_cast<std::uint32_t>(c.line));
    ExpectEqualsScanAtOrigins(picture, c.window, c.region, EveryOriginPlan(c.rasters),
                              measure::EveryOrigin(c.rasters.front()));
  }
}

// Rasters of 32768 and 16384 over a 512 x 510 image: 2^30 origins, each laying at most one box
// edge inside each side. The expectation enumerates the shifts of each side one by one, finds
// the edge each raster lays there by stepping along its boxes, and counts the pieces of the
// image that hold a spot; the figures over origins are then summed with the numbers of shifts.
TEST(SeriesMeasurementTest, RastersFarBeyondTheImageEqualAPlainEnumerationOfEveryOrigin) {
  // Five spots, two of them in opposite corners, so that any edge inside a side separates at least
  // one pair.
  Picture picture{512, 510, std::vector<std::uint8_t>(512 * 510, 0)};
  const std::pair<int, int> spots[] = {{1, 1}, {512, 510}, {300, 2}, {17, 409}, {256, 255}};
  for (const auto& [x, y] : spots) picture.Set(x, y, 255);
  const int large = 32768, small = 16384;
  // The offset in 1 .. side - 1 of the box edge that a raster with the shift lays inside a side,
  // or 0 when it lays none.
  const auto edge = [](int shift, int raster, int side) {
    // The corner is the offset of a box's first pixel from the first pixel of the side. Raster
    // 16384 with shift 16000 starts at -16000 and next at 384, so columns 1..384 and 385..512 fall
    // into different boxes. Shift 100 goes from -100 to 16284, beyond the side, and gives 0.
    for (std::int64_t corner = -(shift % raster); corner < side; corner += raster)
      if (corner > 0) return static_cast<int>(corner);
    return 0;
  };
  // Shifts that lay the same edges give the same counts, so they are grouped with their number. Of
  // the 32768 shifts across, 31746 lay no edge at all, and only 1023 groups remain; with 1019
  // groups down, about a million pairs stand for all 2^30 origins.
  std::map<std::pair<int, int>, std::int64_t> across, down;  // (edge of large, edge of small): shifts
  for (int shift = 0; shift < large; ++shift) {
    ++across[{edge(shift, large, 512), edge(shift, small, 512)}];
    ++down[{edge(shift, large, 510), edge(shift, small, 510)}];
  }
  // An edge offset of 0 means no edge, which puts all spots on one side of that axis. Two edges
  // can make up to four pieces, and only those holding a spot count.
  const auto pieces = [&](int ex, int ey) {
    std::set<std::pair<bool, bool>> held;
    for (const auto& [x, y] : spots) held.insert({ex > 0 && x > ex, ey > 0 && y > ey});
    return static_cast<double>(held.size());
  };
  struct Figures {
    // Each value is added with the number of origins that share it. The extreme starting values
    // give way to the first value added.
    double weight = 0, sum = 0, minimum = 1e300, maximum = -1e300;
    void Add(double value, double w) { weight += w, sum += w * value, minimum = std::min(minimum, value), maximum = std::max(maximum, value); }
  };
  Figures nLarge, nSmall, d;
  std::vector<std::pair<double, double>> dimensions;  // value, weight
  for (const auto& [ax, wx] : across)
    for (const auto& [ay, wy] : down) {
      const double w = static_cast<double>(wx) * static_cast<double>(wy);
      const double n1 = pieces(ax.first, ay.first), n2 = pieces(ax.second, ay.second);
      nLarge.Add(n1, w);
      nSmall.Add(n2, w);
      // With only two rasters the fitted line passes through both points, so the slope is simply
      // ln(n2 / n1) over ln(32768 / 16384) = ln 2. There is at least one spot, so n1 is never 0.
      const double dimension = std::log(n2 / n1) / std::log(2.0);
      d.Add(dimension, w);
      dimensions.emplace_back(dimension, w);
    }
  double squares = 0;
  // The mean is final only after the loop above, which is why the values were kept for this second
  // pass. The sum is later divided by the total weight less 1, as for a plain list of values.
  for (const auto& [value, w] : dimensions) squares += w * (value - d.sum / d.weight) * (value - d.sum / d.weight);

  const SeriesMeasurement m = Measure(picture, {255, 255}, {1, 1, 512, 510}, EveryOriginPlan({large, small}));
  EXPECT_EQ(m.origins, std::int64_t{1} << 30);
  // Checks the enumeration itself: the groups must add up to every origin exactly once. The
  // weights are whole numbers well within a double's exact range, so plain equality holds.
  ASSERT_EQ(d.weight, std::ldexp(1.0, 30));
  ExpectNear(m.rasters[0].overOrigins->mean, nLarge.sum / nLarge.weight, "n_mean of 32768");
  ExpectNear(m.rasters[1].overOrigins->mean, nSmall.sum / nSmall.weight, "n_mean of 16384");
  ExpectNear(m.rasters[0].overOrigins->maximum, nLarge.maximum, "n_max of 32768");
  EXPECT_EQ(m.rasters[1].boxes, static_cast<std::int64_t>(nSmall.minimum));
  ExpectNear(m.dimensionOverOrigins.mean, d.sum / d.weight, "d_mean");
  ExpectNear(m.dimensionOverOrigins.standardDeviation, std::sqrt(squares / (d.weight - 1)), "d_sd");
  ExpectNear(m.dimensionOverOrigins.minimum, d.minimum, "d_min");
  ExpectNear(m.dimensionOverOrigins.maximum, d.maximum, "d_max");
}

TEST(SeriesMeasurementTest, APlanBeyondTheLimitsIsNamedBeforeAnythingIsCounted) {
  // Forty rasters 600 apart below 32768, each cutting the region at its own origins: some
  // hundred million origin classes to fit.
  std::vector<int> apart;
  // The rasters run from 32768 down to 32768 - 39 * 600 = 9368.
  for (int raster = 32768; apart.size() < 40; raster -= 600) apart.push_back(raster);
  struct Case {
    int line;
    SeriesPlan plan;
    Region region;
    bool refused;
  };
  // The first row has 2^30 origins and is still accepted, while the refused spread plan asks for
  // only thirty million, so the number of origins alone does not decide.
  const Case cases[] = {
      {__LINE__, EveryOriginPlan({32768, 16384}), {1, 1, 512, 510}, false},
      {__LINE__, EveryOriginPlan({64, 32, 16, 8, 4, 2}), {1, 1, 4096, 4096}, false},
      {__LINE__, SpreadPlan({32768}, 1000000), {1, 1, 512, 510}, false},
      {__LINE__, SeedPlan({32768, 1}), {1, 1, 100000, 100000}, false},
      // Nine tables of every origin class of a 4096 x 4096 region.
      {__LINE__, EveryOriginPlan({4096, 4095, 4094, 4093, 4092, 4091, 4090, 4089, 4088}), {1, 1, 4096, 4096}, true},
      {__LINE__, EveryOriginPlan(apart), {1, 1, 512, 510}, true},
      // Thirty million origins to record, of a square too large for a bitmap.
      {__LINE__, SpreadPlan({32768}, 30000000), {1, 1, 20, 20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string problem = measure::LimitProblem(c.plan, c.region).value_or("");
    EXPECT_EQ(!problem.empty(), c.refused) << problem;
    // Searching backwards from position 0 can match only at the very start: a refusal has to begin
    // with "would ", and an accepted plan, whose text is empty, gives npos.
    EXPECT_EQ(problem.rfind("would ", 0), c.refused ? 0u : std::string::npos) << problem;
  }
  // The memory of every origin of the largest rasters over the store's size stays in tens of MB.
  EXPECT_LT(measure::CostOf(EveryOriginPlan({32768, 16384}), {1, 1, 512, 510}).bytes, 64u << 20);
}

TEST(SeriesMeasurementTest, SpreadOriginsEqualTheLiteralCountAtEachOfThem) {
  const Picture picture = RandomPicture(70, 45, 5, 7);
  // The first raster 8 has 8 x 8 = 64 different origins, so 500 asks for more than there are. The
  // expected number is taken from the list that SpreadOrigins returns, not from the count asked
  // for.
  for (std::int64_t count : {1, 5, 40, 64, 500}) {
    SCOPED_TRACE(count);
    const std::vector<int> rasters = {8, 4, 2};
    ExpectEqualsScanAtOrigins(picture, {1, 255}, {3, 2, 68, 44}, SpreadPlan(rasters, count),
                              measure::SpreadOrigins(count, 8));
  }
  // A large raster with few origins: each one counted alone rather than the whole table.
  ExpectEqualsScanAtOrigins(picture, {1, 255}, {1, 1, 70, 45}, SpreadPlan({300, 7}, 20),
                            measure::SpreadOrigins(20, 300));
}

// The grid of the common tools: laid from the top-left corner of the spot's bounding box,
// box (floor((x - xmin) / R), floor((y - ymin) / R)) for every spot pixel.
TEST(SeriesMeasurementTest, OriginZeroOverTheBoundingBoxIsTheAnchoredGridOfTheCommonTools) {
  // Starts empty; the clamped normal draws then form one blob within columns 30..110 and rows
  // 15..80. Its bounding box so begins away from the picture's corner, and a grid laid from pixel
  // (1, 1) would not pass for one laid from the blob.
  Picture picture = RandomPicture(120, 90, 0, 1);
  std::mt19937 random(3);
  std::normal_distribution<double> around(0, 12);
  for (int k = 0; k < 900; ++k) {
    const int x = std::clamp(static_cast<int>(std::lround(63 + around(random))), 30, 110);
    const int y = std::clamp(static_cast<int>(std::lround(41 + around(random))), 15, 80);
    picture.Set(x, y, 200);
  }
  // The starting values lie outside the picture, so the first spot pixel replaces all four.
  int xmin = 1000, ymin = 1000, xmax = 0, ymax = 0;
  for (int y = 1; y <= picture.height; ++y)
    for (int x = 1; x <= picture.width; ++x)
      if (picture.At(x, y) == 200) xmin = std::min(xmin, x), ymin = std::min(ymin, y), xmax = std::max(xmax, x), ymax = std::max(ymax, y);
  const std::vector<int> rasters = {32, 16, 8, 4, 2, 1};
  const SeriesMeasurement m = Measure(picture, {200, 200}, {xmin, ymin, xmax, ymax}, SpreadPlan(rasters, 1));
  ASSERT_EQ(m.origins, 1) << "the first spread origin is (0, 0)";
  for (std::size_t r = 0; r < rasters.size(); ++r) {
    // No spot pixel lies left of xmin or above ymin, so integer division here is the same as the
    // floor in the rule.
    std::set<std::pair<int, int>> anchored;
    for (int y = 1; y <= picture.height; ++y)
      for (int x = 1; x <= picture.width; ++x)
        if (picture.At(x, y) == 200) anchored.insert({(x - xmin) / rasters[r], (y - ymin) / rasters[r]});
    EXPECT_EQ(m.rasters[r].boxes, static_cast<std::int64_t>(anchored.size())) << "raster " << rasters[r];
  }
}

// Shapes whose box-counting dimension is known exactly, on grids that fit them exactly: the
// counts are exact powers, so the fit must give the dimension to rounding, 1e-12.
TEST(SeriesMeasurementTest, ShapesOfKnownDimension) {
  constexpr double kTolerance = 1e-12;
  Picture square{512, 512, std::vector<std::uint8_t>(512 * 512, 255)};
  Picture diagonal{512, 512, std::vector<std::uint8_t>(512 * 512, 0)};
  for (int k = 1; k <= 512; ++k) diagonal.Set(k, k, 255);
  // The carpet of level 5: a pixel is removed when, at some level, both its base-3 digits are 1.
  Picture carpet{243, 243, std::vector<std::uint8_t>(243 * 243, 0)};
  for (int y = 0; y < 243; ++y)
    for (int x = 0; x < 243; ++x) {
      // Coordinates count from 0 here, because the rule works on their base-3 digits. Pixel (4, 1)
      // has digits 11 and 01, both 1 in the last place, and is removed; (3, 1) has 10 and 01,
      // never 1 in the same place, and stays. Once both numbers reach 0 the remaining digits are 0
      // and cannot remove anything.
      bool kept = true;
      for (int a = x, b = y; a > 0 || b > 0; a /= 3, b /= 3) kept = kept && !(a % 3 == 1 && b % 3 == 1);
      carpet.Set(x + 1, y + 1, kept ? 255 : 0);
    }
  struct Case {
    int line;
    const Picture* picture;
    Region region;
    SeriesPlan plan;
    double dimension;
  };
  // The carpet fills 8 of 9 boxes at each level, so rasters 81, 27, 9 and 3 count 8, 64, 512 and
  // 4096. The seed rows stop above raster 1: by the rounding rule scanned in
  // selection_facts_test.cpp, a side of 512 would get only (2 * 511 + 1) / 2 = 511 boxes there,
  // and the counts would no longer be exact powers.
  const Case cases[] = {
      {__LINE__, &square, {1, 1, 512, 512}, SeedPlan({64, 32, 16, 8, 4, 2}), 2},
      {__LINE__, &square, {1, 1, 512, 512}, SpreadPlan({64, 32, 16, 8, 4, 2, 1}, 1), 2},
      {__LINE__, &diagonal, {1, 1, 512, 512}, SeedPlan({64, 32, 16, 8, 4, 2}), 1},
      {__LINE__, &diagonal, {1, 1, 512, 512}, SpreadPlan({128, 16, 1}, 1), 1},
      {__LINE__, &carpet, {1, 1, 243, 243}, SeedPlan({81, 27, 9, 3}), std::log(8.0) / std::log(3.0)},
      {__LINE__, &carpet, {1, 1, 243, 243}, SpreadPlan({243, 81, 27, 9, 3, 1}, 1), std::log(8.0) / std::log(3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SeriesMeasurement m = Measure(*c.picture, {255, 255}, c.region, c.plan);
    ASSERT_TRUE(m.fit.dimension);
    EXPECT_NEAR(*m.fit.dimension, c.dimension, kTolerance);
    ASSERT_TRUE(m.fit.residualDeviation);
    // A deviation is the root of squared residuals, so a rounding error near 1e-15 in the squares
    // appears as about 3e-8. It therefore needs a wider bound than the slope.
    EXPECT_NEAR(*m.fit.residualDeviation, 0, 1e-7) << "the points lie on the line";
    for (const auto& pair : m.pairDimensions) {
      ASSERT_TRUE(pair);
      EXPECT_NEAR(*pair, c.dimension, kTolerance);
    }
  }
  // Over every origin the carpet's fits spread around its dimension; the aligned grid gives the
  // fewest boxes, so the fit of the smallest counts is the exact one.
  const SeriesMeasurement all = Measure(carpet, {255, 255}, {1, 1, 243, 243}, EveryOriginPlan({81, 27, 9, 3}));
  EXPECT_NEAR(*all.fit.dimension, std::log(8.0) / std::log(3.0), kTolerance);
  // A minimum below the exact value and a deviation above 0 show that shifted origins were fitted
  // too; the aligned grid alone would give neither.
  EXPECT_LT(*all.dimensionOverOrigins.minimum, std::log(8.0) / std::log(3.0));
  EXPECT_GT(*all.dimensionOverOrigins.standardDeviation, 0);
}

TEST(SeriesMeasurementTest, SeedGridGivesTheCountsOfTheWindowProgramsGrid) {
  const Picture picture = RandomPicture(100, 80, 3, 11);
  const Region region{1, 1, 100, 80};
  const SeriesMeasurement m = Measure(picture, {1, 255}, region, SeedPlan({7, 6}));
  const WindowMask mask = WindowMask::Build(picture.View(), {1, 255});
  ASSERT_EQ(m.rasters.size(), 2u);
  // The series must pass the seed counts through unchanged, so it is compared with the counting
  // function itself and the numbers must be equal, not merely near.
  EXPECT_EQ(m.rasters[0].boxes, measure::CountSeedBoxes(mask, region, 7));
  EXPECT_EQ(m.rasters[1].boxes, measure::CountSeedBoxes(mask, region, 6));
  EXPECT_FALSE(m.rasters[0].overOrigins);
  EXPECT_EQ(m.origins, 0);
  // Each pair of neighbouring rasters has one dimension, so two rasters give one.
  ASSERT_EQ(m.pairDimensions.size(), 1u);
  EXPECT_EQ(m.pairDimensions[0], measure::PairDimension({7, m.rasters[0].boxes}, {6, m.rasters[1].boxes}));
}

}  // namespace

namespace {

// The whole boxes read literally: a region pixel in the window lies in box (floor((x - (x1 - dx)) /
// R), ...), whose columns x1 - dx + i R .. x1 - dx + i R + R - 1 and rows likewise must all lie in
// the region for the box to count.
std::int64_t WholeCountByScan(const Picture& picture, const BrightnessWindow& window, const Region& region, int raster,
                              int dx, int dy) {
  std::set<std::pair<int, int>> boxes;
  for (int y = region.y1; y <= region.y2; ++y)
    for (int x = region.x1; x <= region.x2; ++x) {
      const int value = picture.At(x, y);
      if (value < window.low || value > window.high) continue;
      // The shift is not negative, so the offset inside the region is not either and integer
      // division rounds down as the rule asks.
      const int i = (x - (region.x1 - dx)) / raster, j = (y - (region.y1 - dy)) / raster;
      const int left = region.x1 - dx + i * raster, top = region.y1 - dy + j * raster;
      // With region columns 1..37, raster 10 and dx = 3 the boxes are -2..7, 8..17, 18..27 and
      // 28..37: the first is cut and does not count, the last just fits. Unlike the covering
      // count, the result can therefore be 0 although the region holds spots.
      if (left >= region.x1 && left + raster - 1 <= region.x2 && top >= region.y1 && top + raster - 1 <= region.y2)
        boxes.insert({i, j});
    }
  return static_cast<std::int64_t>(boxes.size());
}

TEST(SeriesMeasurementTest, WholeBoxesAreTheOccupiedBoxesInsideTheRegionAtEveryOrigin) {
  const Picture picture = RandomPicture(37, 29, 8, 41);
  const BrightnessWindow window{1, 255};
  const WindowMask mask = WindowMask::Build(picture.View(), window);
  for (const Region& region : {Region{1, 1, 37, 29}, Region{3, 2, 30, 27}, Region{4, 6, 9, 28}})
    for (int raster = 1; raster <= 10; ++raster) {
      // One table holds the counts of all raster x raster origins, and each entry is checked along
      // with the function that counts a single origin. The region with columns 4..9 is six wide,
      // so from raster 7 on no whole box fits and every count must be 0.
      const measure::OriginTable table = measure::CountOriginTable(mask, region, raster, measure::Boxes::Whole);
      for (int dy = 0; dy < raster; ++dy)
        for (int dx = 0; dx < raster; ++dx) {
          SCOPED_TRACE(testing::Message() << "region " << region.x1 << "," << region.y1 << "," << region.x2 << ","
                                          << region.y2 << " raster " << raster << " origin " << dx << "," << dy);
          const std::int64_t expected = WholeCountByScan(picture, window, region, raster, dx, dy);
          EXPECT_EQ(measure::CountWholeBoxes(mask, region, raster, dx, dy), expected);
          EXPECT_EQ(table.At(dx, dy), expected);
        }
    }
}

// The literal counts of each raster at its four half shifts (0, 0), (h, 0), (0, h), (h, h).
std::vector<std::vector<std::int64_t>> HalfShiftCounts(const Picture& picture, const BrightnessWindow& window,
                                                       const Region& region, const std::vector<int>& rasters,
                                                       measure::Boxes boxes) {
  // The first index is the kind of shift, not one pixel position: for shift (h, h) raster 9 moves
  // by 4, raster 4 by 2 and raster 3 by 1. For raster 1 the half is 0 and all four shifts are the
  // same grid.
  std::vector<std::vector<std::int64_t>> atOrigin(4);
  for (int raster : rasters) {
    const int h = raster / 2;
    const int shifts[4][2] = {{0, 0}, {h, 0}, {0, h}, {h, h}};
    for (int o = 0; o < 4; ++o)
      atOrigin[o].push_back(boxes == measure::Boxes::Whole
                                ? WholeCountByScan(picture, window, region, raster, shifts[o][0], shifts[o][1])
                                : CoveringCountByScan(picture, window, region, raster, shifts[o][0], shifts[o][1]));
  }
  return atOrigin;
}

TEST(SeriesMeasurementTest, HalfOriginsAreTheFourShiftsOfEachRasterAndItsOwnHalf) {
  const Picture picture = RandomPicture(61, 47, 12, 5);
  const BrightnessWindow window{1, 255};
  const std::vector<int> rasters = {9, 4, 3, 1};
  for (const measure::Boxes boxes : {measure::Boxes::Cut, measure::Boxes::Whole})
    for (const Region& region : {Region{1, 1, 61, 47}, Region{5, 3, 50, 44}}) {
      SCOPED_TRACE(testing::Message() << "whole " << (boxes == measure::Boxes::Whole) << " region " << region.x1);
      SeriesPlan plan{rasters, Grid::Cover, {OriginPlan::Kind::Half, 0}};
      plan.boxes = boxes;
      const SeriesMeasurement m = Measure(picture, window, region, plan);
      const auto counts = HalfShiftCounts(picture, window, region, rasters, boxes);
      // The number stays 4 even for raster 1, whose shifts coincide; its equal counts enter the
      // mean four times.
      EXPECT_EQ(m.origins, 4);
      for (std::size_t r = 0; r < rasters.size(); ++r) {
        std::vector<double> values;
        for (const auto& atOrigin : counts) values.push_back(static_cast<double>(atOrigin[r]));
        const Spread expected = SpreadOf(values);
        EXPECT_EQ(m.rasters[r].boxes, static_cast<std::int64_t>(expected.min));
        ExpectNear(m.rasters[r].overOrigins->mean, expected.mean, "n_mean");
        ExpectNear(m.rasters[r].overOrigins->maximum, expected.max, "n_max");
      }
      std::vector<double> dimensions;
      for (const auto& atOrigin : counts) dimensions.push_back(*ReferenceDimension(rasters, atOrigin));
      EXPECT_EQ(m.dimensionOverOrigins.count, 4);
      ExpectNear(m.dimensionOverOrigins.mean, SpreadOf(dimensions).mean, "d_mean");
      ExpectNear(m.dimensionOverOrigins.minimum, SpreadOf(dimensions).min, "d_min");
      EXPECT_FALSE(m.dimensionLow) << "four origins give no percentiles";
    }
}

// The percentile of the values by the words of the rule: sorted, rank h = (n - 1) p / 100, and
// between two ranks the straight line between their values.
double PercentileByRanks(std::vector<double> values, double percent) {
  // The values are taken by copy because they are sorted here. For 49 values, 2.5 percent gives
  // rank 48 * 0.025 = 1.2, so the result lies a fifth of the way from the second smallest value to
  // the third.
  std::sort(values.begin(), values.end());
  const double h = static_cast<double>(values.size() - 1) * percent / 100;
  const std::size_t below = static_cast<std::size_t>(std::floor(h));
  // Keeps the upper rank inside the list when the percentage is 100 or there is only one value.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (h - std::floor(h)) * (values[above] - values[below]);
}

TEST(SeriesMeasurementTest, ThePercentilesOfDAreThoseOfTheFitAtEveryOrigin) {
  const Picture picture = RandomPicture(53, 41, 15, 9);
  const BrightnessWindow window{1, 255};
  const Region region{2, 3, 50, 40};
  const std::vector<int> rasters = {7, 3, 2, 1};
  for (const measure::Boxes boxes : {measure::Boxes::Cut, measure::Boxes::Whole}) {
    SeriesPlan plan = EveryOriginPlan(rasters);
    plan.boxes = boxes;
    const SeriesMeasurement m = Measure(picture, window, region, plan);
    std::vector<double> dimensions;
    for (int dy = 0; dy < 7; ++dy)
      for (int dx = 0; dx < 7; ++dx) {
        // The counts at one of the 7 x 7 origins. Reducing a shift modulo the raster changes
        // nothing, since moving a grid by a whole box lays the same edges: for raster 3, shifts 5
        // and 2 agree. That is why one scan may get dx % raster and the other dx.
        std::vector<std::int64_t> counts;
        for (int raster : rasters)
          counts.push_back(boxes == measure::Boxes::Whole
                               ? WholeCountByScan(picture, window, region, raster, dx % raster, dy % raster)
                               : CoveringCountByScan(picture, window, region, raster, dx, dy));
        dimensions.push_back(*ReferenceDimension(rasters, counts));
      }
    ExpectNear(m.dimensionLow, PercentileByRanks(dimensions, 2.5), "d_ci_lo");
    ExpectNear(m.dimensionHigh, PercentileByRanks(dimensions, 97.5), "d_ci_hi");
    ExpectNear(m.dimensionOverOrigins.mean, SpreadOf(dimensions).mean, "d_mean");
  }
  // These two lines fix the threshold: percentiles appear from 16 origins on.
  EXPECT_TRUE(Measure(picture, window, region, SpreadPlan(rasters, 16)).dimensionLow);
  EXPECT_FALSE(Measure(picture, window, region, SpreadPlan(rasters, 15)).dimensionLow) << "15 origins are too few";
}

TEST(SeriesMeasurementTest, AChosenRangeIsFittedAtEachOriginToo) {
  const Picture picture = RandomPicture(120, 100, 30, 3);
  const BrightnessWindow window{1, 255};
  const Region region{1, 1, 120, 100};
  const std::vector<int> rasters = {32, 16, 8, 4, 2, 1};
  SeriesPlan plan = SpreadPlan(rasters, 40);
  plan.chooseFitRange = true;
  const SeriesMeasurement m = Measure(picture, window, region, plan);
  // The range comes from the same function that the measurement is expected to use, so the test
  // shows that the range is applied throughout, not how it is chosen. It is half-open: the raster
  // at its end is not fitted.
  const measure::FitRange range = measure::StraightestRun(m.rasters);
  ASSERT_EQ(m.fitBegin, range.begin);
  ASSERT_EQ(m.fitEnd, range.end);
  const std::vector<int> fitted(rasters.begin() + static_cast<std::ptrdiff_t>(range.begin),
                                rasters.begin() + static_cast<std::ptrdiff_t>(range.end));
  std::vector<double> dimensions;
  // The origins are spread over 32, the first raster of the plan, even if the chosen range leaves
  // that raster out.
  for (const measure::GridOrigin& o : measure::SpreadOrigins(40, 32)) {
    std::vector<std::int64_t> counts;
    for (int raster : fitted) counts.push_back(CoveringCountByScan(picture, window, region, raster, o.dx, o.dy));
    dimensions.push_back(*ReferenceDimension(fitted, counts));
  }
  ExpectNear(m.dimensionOverOrigins.mean, SpreadOf(dimensions).mean, "d_mean over the chosen range");
  std::vector<std::int64_t> smallest;
  // The measurement still lists every raster, so the smallest counts must be picked by the range
  // before they are fitted.
  for (std::size_t k = range.begin; k < range.end; ++k) smallest.push_back(m.rasters[k].boxes);
  ExpectNear(m.fit.dimension, *ReferenceDimension(fitted, smallest), "d of the smallest counts over the range");
}

}  // namespace
