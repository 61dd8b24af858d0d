// The generalized dimensions and the spectrum against measures whose spectrum is known exactly,
// and against a literal computation of the box sums and partition sums at every grid origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "measure/grid_origins.h"
#include "measure/multifractal_measure.h"

namespace {

using measure::OriginPlan;
using measure::SeriesPlan;
using measure::SpectrumMeasurement;
using measure::SpectrumPoint;
using measure::WeightPlane;

// Each value is computed from its index, not by adding the step again and again, so rounding
// errors do not build up along the list. The 1e-12 lets `to` in when rounding puts the last
// product just above it. Moments(-5, 5, 0.5) gives 21 values, Moments(0, 0, 1) just the 0. The
// step must be above 0, or the loop does not end.
std::vector<double> Moments(double from, double to, double step) {
  std::vector<double> q;
  for (int k = 0; from + k * step <= to + 1e-12; ++k) q.push_back(from + k * step);
  return q;
}

// The box kind is left at its default, so a test that wants whole boxes sets `boxes` on the
// returned plan.
SeriesPlan PlanOf(std::vector<int> rasters, OriginPlan origins = {}) {
  return {std::move(rasters), measure::Grid::Cover, origins};
}

// The 2-D multiplicative cascade: each cell split 2 x 2, its weight shared among the quarters in
// the proportions p (top-left, top-right, bottom-left, bottom-right), `generations` times.
WeightPlane Cascade(const std::vector<double>& p, int generations) {
  // Nine generations give a side of 512, and rasters that are powers of two then fall exactly on
  // the cells of the cascade.
  const std::int64_t side = std::int64_t{1} << generations;
  WeightPlane plane{side, side, std::vector<double>(static_cast<std::size_t>(side * side), 1.0)};
  for (std::int64_t y = 0; y < side; ++y)
    for (std::int64_t x = 0; x < side; ++x)
      for (int g = 0; g < generations; ++g) {
        // The highest bit of a coordinate tells which half of the whole plane the pixel is in, the
        // next bit which half of that half, and so on down to single pixels.
        const int bit = generations - 1 - g;
        // With two generations the pixel x = 1, y = 2 is first in quarter 2 (y bit 1, x bit 0),
        // then in quarter 1 (y bit 0, x bit 1), so its weight is p[2] * p[1], or 0.3 * 0.2 = 0.06
        // for the proportions used below.
        const int quarter = static_cast<int>(((y >> bit) & 1) * 2 + ((x >> bit) & 1));
        plane.values[static_cast<std::size_t>(y * side + x)] *= p[static_cast<std::size_t>(quarter)];
      }
  return plane;
}

// A box of side 2^(9-k) holds exactly one cell of generation k, so the partition sum there is (sum
// p^q)^k. Its logarithm is a straight line in the logarithm of the raster, which is why the fit
// must have no residual and the expected values need no tolerance beyond rounding. Rasters that
// are not powers of two would break this.
TEST(MultifractalSpectrumTest, TheBinomialCascadeGivesItsExactDimensionsAndLegendreSpectrum) {
  const std::vector<double> p = {0.1, 0.2, 0.3, 0.4};
  const WeightPlane plane = Cascade(p, 9);
  const std::vector<double> q = Moments(-5, 5, 0.5);
  const SpectrumMeasurement m = measure::MeasureSpectrum(plane, PlanOf({256, 128, 64, 32, 16, 8, 4, 2, 1}), q);
  ASSERT_EQ(m.points.size(), q.size());
  for (const SpectrumPoint& point : m.points) {
    SCOPED_TRACE(point.q);
    // tau(q) = -log2 sum p^q; D_q = tau / (q - 1), D_1 = -sum p log2 p; alpha = tau'(q);
    // f = q alpha - tau, the Legendre transform.
    double sum = 0, weighted = 0;
    for (const double pi : p) {
      sum += std::pow(pi, point.q);
      weighted += std::pow(pi, point.q) * std::log2(pi);
    }
    // At q = 0 the sum is 4, so tau is -2 and the dimension below is log2(4) / 1 = 2, that of the
    // filled square.
    const double tau = -std::log2(sum);
    // This is the derivative of tau by q: the factor ln 2 from the derivative of p^q turns the
    // natural logarithm into log2. At q = 0 it is the plain mean of -log2 p, about 2.176.
    const double alpha = -weighted / sum;
    double dq = 0;
    // The general formula is 0 / 0 here, since the proportions add up to 1. Comparing exactly is
    // sound because steps of a half from -5 are exact in binary and reach 1 itself.
    if (point.q == 1) {
      for (const double pi : p) dq -= pi * std::log2(pi);
    } else {
      dq = std::log2(sum) / (1 - point.q);
    }
    // The figures are optional, so they must be known to be present before they are dereferenced
    // below.
    ASSERT_TRUE(point.dq && point.alpha && point.f && point.tau);
    EXPECT_NEAR(*point.tau, tau, 1e-9);
    EXPECT_NEAR(*point.dq, dq, 1e-9);
    EXPECT_NEAR(*point.alpha, alpha, 1e-9);
    EXPECT_NEAR(*point.f, point.q * alpha - tau, 1e-9);
    EXPECT_NEAR(*point.rSquared, 1, 1e-12);
    EXPECT_NEAR(*point.dqError, 0, 1e-9);
    // Each of the nine rasters gives one point of the fit.
    EXPECT_EQ(point.points, 9);
  }
}

// With side r the unshifted grid has (64/r)^2 boxes, each with the share (r/64)^2, so Z =
// (r/64)^(2(q-1)) and every dimension is 2. The weight 3.5 drops out when the shares are formed.
// Shifting the grid only adds boxes: raster 32 covers the plane with 4 boxes unshifted, but with 6
// when moved one pixel sideways, so the minimum cover stays at the unshifted grid.
TEST(MultifractalSpectrumTest, AUniformSquareHasDimensionTwoAtEveryMomentAndOrigin) {
  const WeightPlane plane{64, 64, std::vector<double>(64 * 64, 3.5)};
  for (const OriginPlan origins : {OriginPlan{}, OriginPlan{OriginPlan::Kind::All, 0}}) {
    // A list of moments that is not evenly stepped takes each power on its own.
    for (const std::vector<double>& q : {Moments(-5, 5, 0.5), std::vector<double>{-3.7, -1, 0, 0.3, 1, 2, 4.5}}) {
      const SpectrumMeasurement m = measure::MeasureSpectrum(plane, PlanOf({32, 16, 8, 4, 2, 1}, origins), q);
      for (const SpectrumPoint& point : m.points) {
        SCOPED_TRACE(point.q);
        EXPECT_NEAR(*point.dq, 2, 1e-12);
        EXPECT_NEAR(*point.alpha, 2, 1e-12);
        EXPECT_NEAR(*point.f, 2, 1e-12);
        EXPECT_NEAR(*point.tau, 2 * (point.q - 1), 1e-12);
      }
    }
  }
}

// The side is 3^5 and the rasters are powers of 3, so an occupied box always holds a complete
// smaller carpet. Raster 81 has 8 occupied boxes of share 1/8, raster 27 has 64 of share 1/64, and
// so on. As all shares at one raster are equal, q has no influence and f equals the dimension.
TEST(MultifractalSpectrumTest, TheSierpinskiCarpetHasItsSimilarityDimensionAtEveryMoment) {
  const std::int64_t side = 243;
  WeightPlane plane{side, side, std::vector<double>(static_cast<std::size_t>(side * side), 0.0)};
  for (std::int64_t y = 0; y < side; ++y)
    for (std::int64_t x = 0; x < side; ++x) {
      bool hole = false;
      // The loop walks the base-3 digits of both coordinates together; a pixel is in a hole if
      // both digits are 1 at some level. For x = 4 (11) and y = 3 (10) the last digits are 1 and
      // 0, but the next ones are both 1, so the pixel is empty.
      for (std::int64_t a = x, b = y; a > 0 || b > 0; a /= 3, b /= 3) hole = hole || (a % 3 == 1 && b % 3 == 1);
      plane.values[static_cast<std::size_t>(y * side + x)] = hole ? 0 : 1;
    }
  const SpectrumMeasurement m = measure::MeasureSpectrum(plane, PlanOf({81, 27, 9, 3, 1}), Moments(-5, 5, 0.5));
  for (const SpectrumPoint& point : m.points) {
    SCOPED_TRACE(point.q);
    EXPECT_NEAR(*point.dq, std::log(8.0) / std::log(3.0), 1e-12);
    EXPECT_NEAR(*point.f, std::log(8.0) / std::log(3.0), 1e-12);
  }
}

// The box sums of the covering grid of `raster` at the shift (dx, dy), summed pixel by pixel.
std::vector<double> LiteralBoxSums(const WeightPlane& plane, int raster, int dx, int dy) {
  // The shift moves the grid left and up, so pixel x falls in column (x + dx) / raster, and the
  // division here rounds up to take in the last cut box. With width 13, dx = 3 and raster 4 there
  // are 4 columns, and pixel 12 is in column 15 / 4 = 3, the last. Callers reduce the shift below
  // the raster first.
  const std::int64_t across = (plane.width + dx + raster - 1) / raster, down = (plane.height + dy + raster - 1) / raster;
  // Boxes that receive no weight stay in the list as 0, and Literal skips them.
  std::vector<double> sums(static_cast<std::size_t>(across * down), 0.0);
  for (std::int64_t y = 0; y < plane.height; ++y)
    for (std::int64_t x = 0; x < plane.width; ++x)
      sums[static_cast<std::size_t>(((y + dy) / raster) * across + (x + dx) / raster)] += plane.values[static_cast<std::size_t>(y * plane.width + x)];
  return sums;
}

// The least-squares slope, written out.
double LiteralSlope(const std::vector<double>& x, const std::vector<double>& y) {
  // At least two different x are needed: with one alone sxx is 0 and the quotient is not a number.
  const double n = static_cast<double>(x.size());
  const double mx = std::accumulate(x.begin(), x.end(), 0.0) / n, my = std::accumulate(y.begin(), y.end(), 0.0) / n;
  double sxy = 0, sxx = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sxy += (x[k] - mx) * (y[k] - my);
    sxx += (x[k] - mx) * (x[k] - mx);
  }
  return sxy / sxx;
}

// The sums of the boxes of the same grid that lie wholly inside the plane.
std::vector<double> LiteralWholeBoxSums(const WeightPlane& plane, int raster, int dx, int dy) {
  std::vector<double> sums;
  // The first whole box starts at the first grid line inside the plane: for raster 4 and dy = 1
  // that is row 3, and the modulo brings dy = 0 back to row 0 instead of 4. These are the same
  // lines as in LiteralBoxSums, where row 3 gives (3 + 1) / 4 = 1. A raster longer than a side
  // leaves the list empty.
  for (std::int64_t top = (raster - dy) % raster; top + raster <= plane.height; top += raster)
    for (std::int64_t left = (raster - dx) % raster; left + raster <= plane.width; left += raster) {
      double sum = 0;
      for (std::int64_t y = top; y < top + raster; ++y)
        for (std::int64_t x = left; x < left + raster; ++x) sum += plane.values[static_cast<std::size_t>(y * plane.width + x)];
      sums.push_back(sum);
    }
  return sums;
}

// The count of occupied boxes decides which origin is the minimum cover. lnZ is the logarithm of
// the partition sum, and meanLnMu the mean of ln mu weighted by mu^q, which is the derivative of
// lnZ by q.
struct LiteralFigures {
  std::int64_t occupied = 0;
  double lnZ = 0, meanLnMu = 0;
};

LiteralFigures Literal(const std::vector<double>& sums, double q) {
  const double total = std::accumulate(sums.begin(), sums.end(), 0.0);
  LiteralFigures f;
  double z = 0, a = 0;
  for (const double s : sums)
    if (s > 0) {
      ++f.occupied;
      const double mu = s / total;
      z += std::pow(mu, q);
      a += std::pow(mu, q) * std::log(mu);
    }
  f.lnZ = std::log(z);
  f.meanLnMu = a / z;
  return f;
}

TEST(MultifractalSpectrumTest, EveryOriginAndTheMinimumCoverAgreeWithALiteralComputation) {
  // A random measure on a region whose sides are no multiple of the rasters, with empty pixels.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> weight(0, 10);
  WeightPlane plane{13, 11, std::vector<double>(13 * 11)};
  // One draw decides whether the pixel is empty, about 3 in 10, and a second one gives the weight.
  for (double& w : plane.values) w = weight(random) < 3 ? 0 : weight(random);
  const std::vector<int> rasters = {4, 3, 2};
  const std::vector<double> q = {-2, -0.5, 0, 1, 2.5};
  const SpectrumMeasurement m = measure::MeasureSpectrum(plane, PlanOf(rasters, {OriginPlan::Kind::All, 0}), q);
  // One origin for each shift below the largest raster, 4 * 4.
  EXPECT_EQ(m.origins, 16);
  for (std::size_t k = 0; k < q.size(); ++k) {
    SCOPED_TRACE(q[k]);
    std::vector<double> dimensions;
    // Each raster's grid at its minimum cover: the first origin in row order with the fewest
    // occupied boxes.
    std::vector<LiteralFigures> fewest(rasters.size());
    std::vector<bool> met(rasters.size(), false);
    for (int dy = 0; dy < 4; ++dy)
      for (int dx = 0; dx < 4; ++dx) {
        std::vector<double> x, y;
        for (std::size_t r = 0; r < rasters.size(); ++r) {
          // All rasters share one origin, reduced to each raster's own period: dx = 3 is shift 3
          // for raster 4, 0 for raster 3 and 1 for raster 2.
          const LiteralFigures f = Literal(LiteralBoxSums(plane, rasters[r], dx % rasters[r], dy % rasters[r]), q[k]);
          // The strict comparison keeps the earlier origin on a tie. Boxes with equal counts can
          // still have different sums, so taking the later one would change the expected figures.
          // Each raster chooses its origin by itself.
          if (!met[r] || f.occupied < fewest[r].occupied) fewest[r] = f;
          met[r] = true;
          x.push_back(std::log(rasters[r]));
          // At q = 1 the partition sum is 1 at every raster and says nothing; the slope of sum mu
          // ln mu is then the dimension itself, so it is not divided by q - 1.
          y.push_back(q[k] == 1 ? f.meanLnMu : f.lnZ);
        }
        dimensions.push_back(q[k] == 1 ? LiteralSlope(x, y) : LiteralSlope(x, y) / (q[k] - 1));
      }
    const measure::SampleSummary& spread = m.points[k].dqOverOrigins;
    EXPECT_EQ(spread.count, 16);
    EXPECT_NEAR(*spread.minimum, *std::min_element(dimensions.begin(), dimensions.end()), 1e-9);
    EXPECT_NEAR(*spread.maximum, *std::max_element(dimensions.begin(), dimensions.end()), 1e-9);
    EXPECT_NEAR(*spread.mean, std::accumulate(dimensions.begin(), dimensions.end(), 0.0) / 16, 1e-9);
    std::vector<double> x, lnZ, meanLnMu;
    for (std::size_t r = 0; r < rasters.size(); ++r) {
      x.push_back(std::log(rasters[r]));
      lnZ.push_back(fewest[r].lnZ);
      meanLnMu.push_back(fewest[r].meanLnMu);
    }
    // alpha is fitted over the minimum covers, whereas the spread above compares the fits made at
    // each origin separately.
    EXPECT_NEAR(*m.points[k].alpha, LiteralSlope(x, meanLnMu), 1e-9);
    if (q[k] != 1) {
      EXPECT_NEAR(*m.points[k].tau, LiteralSlope(x, lnZ), 1e-9);
    }
  }
}

TEST(MultifractalSpectrumTest, SpreadOriginsAreTheLiteralDimensionsAtThoseOrigins) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> weight(0, 10);
  WeightPlane plane{21, 18, std::vector<double>(21 * 18)};
  for (double& w : plane.values) w = weight(random) < 2 ? 0 : weight(random);
  const std::vector<int> rasters = {8, 4, 2};
  const double q = 2;
  // The second argument equals the largest raster. As the expected origins come from this same
  // function, the test pins down that the measurement uses them, not where they lie.
  const std::vector<measure::GridOrigin> origins = measure::SpreadOrigins(7, 8);
  const SpectrumMeasurement m =
      measure::MeasureSpectrum(plane, PlanOf(rasters, {OriginPlan::Kind::Spread, 7}), std::vector<double>{q});
  EXPECT_EQ(m.origins, 7);
  std::vector<double> dimensions;
  for (const measure::GridOrigin& o : origins) {
    std::vector<double> x, y;
    for (const int raster : rasters) {
      x.push_back(std::log(raster));
      y.push_back(Literal(LiteralBoxSums(plane, raster, o.dx % raster, o.dy % raster), q).lnZ);
    }
    // With q = 2 the divisor is 1, so the dimension equals the slope.
    dimensions.push_back(LiteralSlope(x, y) / (q - 1));
  }
  const measure::SampleSummary& spread = m.points[0].dqOverOrigins;
  EXPECT_EQ(spread.count, 7);
  EXPECT_NEAR(*spread.mean, std::accumulate(dimensions.begin(), dimensions.end(), 0.0) / 7, 1e-9);
  EXPECT_NEAR(*spread.minimum, *std::min_element(dimensions.begin(), dimensions.end()), 1e-9);
  EXPECT_NEAR(*spread.maximum, *std::max_element(dimensions.begin(), dimensions.end()), 1e-9);
}

TEST(MultifractalSpectrumTest, TheGridAtItsOriginAgreesWithALiteralComputationOnCutBoxes) {
  // Weights over many orders of magnitude, so that the powers must be kept from overflowing; and
  // weights down among the subnormal numbers, whose inverses would overflow.
  struct Spread {
    int line;
    // Exponents of ten: the weights run from 10^lowestPower up to 10^(lowestPower + powers), which
    // is 1e-30 to 1e30 in the first row and 1e-322 to 1e-308 in the second.
    double lowestPower, powers;
  };
  const Spread spreads[] = {{__LINE__, -30, 60}, {__LINE__, -322, 14}};
  for (const Spread& spread : spreads) {
    SCOPED_TRACE(spread.line);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> weight(0, 1);
    WeightPlane plane{37, 29, std::vector<double>(37 * 29)};
    for (double& w : plane.values)
      w = weight(random) < 0.2 ? 0 : std::pow(10.0, spread.powers * weight(random) + spread.lowestPower);
    const std::vector<int> rasters = {9, 6, 3, 1};
    // Whole steps, half steps and others, which take their ratios differently.
    for (const double step : {1.0, 0.5, 0.25}) {
      const std::vector<double> q = Moments(-5, 5, step);
      const SpectrumMeasurement m = measure::MeasureSpectrum(plane, PlanOf(rasters), q);
      for (std::size_t k = 0; k < q.size(); ++k) {
        SCOPED_TRACE(q[k]);
        std::vector<double> x, y, f;
        for (const int raster : rasters) {
          // With q = -5 the lightest box's mu^q is far past a double's range: its terms are taken
          // over the lightest box's weight here as in the program's own sums, in long double.
          const std::vector<double> sums = LiteralBoxSums(plane, raster, 0, 0);
          long double total = 0, lightest = INFINITY, heaviest = 0;
          for (const double s : sums)
            if (s > 0) {
              total += s;
              lightest = std::min<long double>(lightest, s);
              heaviest = std::max<long double>(heaviest, s);
            }
          // Dividing by this box makes every term at most 1 and its own term exactly 1, so z can
          // neither overflow nor vanish. For q = -5 and weights 1e-30 and 1e30 the terms are 1 and
          // 1e-300; over the heaviest box the first would be 1e300.
          const long double reference = q[k] < 0 ? lightest : heaviest;
          long double z = 0, a = 0;
          for (const double s : sums)
            if (s > 0) {
              const long double term = std::pow(static_cast<long double>(s) / reference, static_cast<long double>(q[k]));
              z += term;
              a += term * std::log(static_cast<long double>(s) / total);
            }
          // Puts the reference back: Z is (reference / total)^q times z, so its logarithm gains q
          // ln(reference / total).
          const long double lnZ = q[k] * std::log(reference / total) + std::log(z);
          x.push_back(std::log(raster));
          y.push_back(static_cast<double>(lnZ));
          // A slope is linear in its ordinates, so fitting q * meanLnMu - lnZ gives q * alpha -
          // tau, which is f.
          f.push_back(static_cast<double>(q[k] * (a / z) - lnZ));
        }
        ASSERT_TRUE(m.points[k].f);
        if (q[k] != 1) {
          ASSERT_TRUE(m.points[k].tau);
          // The tolerance grows with the figure: 3e-7 for a tau of -30, but never below 1e-8.
          EXPECT_NEAR(*m.points[k].tau, LiteralSlope(x, y), 1e-8 * std::max(1.0, std::abs(*m.points[k].tau)));
        }
        EXPECT_NEAR(*m.points[k].f, LiteralSlope(x, f), 1e-8 * std::max(1.0, std::abs(*m.points[k].f)));
      }
    }
  }
}

TEST(MultifractalSpectrumTest, WholeBoxesLeaveTheCutOnesOutAtEveryOrigin) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> weight(0, 10);
  WeightPlane plane{19, 14, std::vector<double>(19 * 14)};
  for (double& w : plane.values) w = weight(random) < 2 ? 0 : weight(random);
  const std::vector<int> rasters = {6, 3, 2};
  // A negative q gives the lightest boxes the most say, so a cut box wrongly let in would show
  // clearly.
  const double q = -1.5;
  for (const OriginPlan origins : {OriginPlan{}, OriginPlan{OriginPlan::Kind::All, 0}}) {
    SeriesPlan plan = PlanOf(rasters, origins);
    plan.boxes = measure::Boxes::Whole;
    const SpectrumMeasurement m = measure::MeasureSpectrum(plane, plan, std::vector<double>{q});
    // All takes every shift below the largest raster, 6 * 6 = 36 origins; the default plan has the
    // unshifted grid alone.
    const int side = origins.kind == OriginPlan::Kind::All ? 6 : 1;
    std::vector<double> dimensions;
    std::vector<LiteralFigures> fewest(rasters.size());
    std::vector<bool> met(rasters.size(), false);
    for (int dy = 0; dy < side; ++dy)
      for (int dx = 0; dx < side; ++dx) {
        std::vector<double> x, y;
        for (std::size_t r = 0; r < rasters.size(); ++r) {
          const LiteralFigures f = Literal(LiteralWholeBoxSums(plane, rasters[r], dx % rasters[r], dy % rasters[r]), q);
          if (!met[r] || f.occupied < fewest[r].occupied) fewest[r] = f;
          met[r] = true;
          x.push_back(std::log(rasters[r]));
          y.push_back(f.lnZ);
        }
        dimensions.push_back(LiteralSlope(x, y) / (q - 1));
      }
    std::vector<double> x, lnZ;
    for (std::size_t r = 0; r < rasters.size(); ++r) {
      x.push_back(std::log(rasters[r]));
      lnZ.push_back(fewest[r].lnZ);
    }
    EXPECT_NEAR(*m.points[0].tau, LiteralSlope(x, lnZ), 1e-9);
    if (side > 1) {
      EXPECT_NEAR(*m.points[0].dqOverOrigins.minimum, *std::min_element(dimensions.begin(), dimensions.end()), 1e-9);
      EXPECT_NEAR(*m.points[0].dqOverOrigins.maximum, *std::max_element(dimensions.begin(), dimensions.end()), 1e-9);
    }
  }
  // A raster longer than a side lays no whole box.
  SeriesPlan plan = PlanOf({16, 2}, {OriginPlan::Kind::All, 0});
  plan.boxes = measure::Boxes::Whole;
  // Raster 16 fits the width of 19 but not the height of 14, so only raster 2 is left as a point.
  EXPECT_EQ(measure::MeasureSpectrum(plane, plan, std::vector<double>{2}).points[0].points, 1);
}

// Every figure of a point, bit for bit.
std::vector<std::optional<double>> FiguresOf(const SpectrumPoint& p) {
  // Optional values are handed on as they are, so that a figure missing on one side can be told
  // from one that is present.
  return {p.tau, p.tauError, p.dq, p.dqError, p.alpha, p.alphaError, p.f, p.fError, p.rSquared,
          p.dqOverOrigins.mean, p.dqOverOrigins.minimum, p.dqOverOrigins.maximum};
}

TEST(MultifractalSpectrumTest, TheFiguresAreTheSameToTheBitOnAnyNumberOfThreads) {
  // A region large enough for many chunks of boxes and bands of rows, its sides no multiple of
  // the rasters, weights over many orders of magnitude and empty pixels; the rasters 3 and 2 are
  // summed from rows together, so bands must keep whole boxes of both.
  std::mt19937 random(29);
  std::uniform_real_distribution<double> weight(0, 1);
  WeightPlane plane{613, 331, std::vector<double>(613 * 331)};
  for (double& w : plane.values) w = weight(random) < 0.1 ? 0 : std::pow(10.0, 12 * weight(random) - 6);
  const std::vector<int> rasters = {12, 6, 4, 3, 2, 1};
  const std::vector<double> stepped = Moments(-3, 3, 0.5), listed = {-2.2, 0, 1, 1.7};
  for (const OriginPlan origins : {OriginPlan{}, OriginPlan{OriginPlan::Kind::Spread, 9}}) {
    for (const measure::Boxes boxes : {measure::Boxes::Cut, measure::Boxes::Whole}) {
      SeriesPlan plan = PlanOf(rasters, origins);
      plan.boxes = boxes;
      for (const std::vector<double>& q : {stepped, listed}) {
        // The run on one thread is the reference for the others.
        const SpectrumMeasurement one = measure::MeasureSpectrum(plane, plan, q, {}, 1);
        for (const unsigned threads : {2u, 7u}) {
          SCOPED_TRACE(threads);
          const SpectrumMeasurement many = measure::MeasureSpectrum(plane, plan, q, {}, threads);
          ASSERT_EQ(many.points.size(), one.points.size());
          for (std::size_t k = 0; k < q.size(); ++k) {
            const std::vector<std::optional<double>> a = FiguresOf(one.points[k]), b = FiguresOf(many.points[k]);
            for (std::size_t i = 0; i < a.size(); ++i) {
              // Presence is settled first, because the next step dereferences both.
              ASSERT_EQ(a[i].has_value(), b[i].has_value());
              if (a[i]) {
                // Comparing bytes is stricter than ==, which takes 0 and -0 for equal, and it also
                // accepts equal bit patterns of a NaN.
                EXPECT_EQ(std::memcmp(&*a[i], &*b[i], sizeof(double)), 0) << k << " " << i;
              }
            }
          }
        }
      }
    }
  }
  // And the bands and chunks give the literal figures: the cut boxes at the origin, q = 2.
  const SpectrumMeasurement m = measure::MeasureSpectrum(plane, PlanOf(rasters), std::vector<double>{2}, {}, 7);
  std::vector<double> x, y;
  for (const int raster : rasters) {
    x.push_back(std::log(raster));
    y.push_back(Literal(LiteralBoxSums(plane, raster, 0, 0), 2).lnZ);
  }
  EXPECT_NEAR(*m.points[0].tau, LiteralSlope(x, y), 1e-9);
}

TEST(MultifractalSpectrumTest, AMeasureWithoutWeightOrRastersToFitHasNoFigures) {
  const WeightPlane empty{8, 8, std::vector<double>(64, 0.0)};
  // `points` is a data member, so binding the loop to it keeps the returned temporary alive until
  // the loop ends. An accessor returning a reference would not do so before C++23.
  for (const SpectrumPoint& point : measure::MeasureSpectrum(empty, PlanOf({4, 2}), Moments(-1, 1, 1)).points) {
    EXPECT_FALSE(point.dq || point.tau || point.alpha || point.f);
    EXPECT_EQ(point.points, 0);
  }
  // One raster: no slope.
  const WeightPlane full{8, 8, std::vector<double>(64, 1.0)};
  // One raster gives one point, and a line needs two.
  EXPECT_FALSE(measure::MeasureSpectrum(full, PlanOf({4}), Moments(0, 0, 1)).points[0].dq);
}

}  // namespace
