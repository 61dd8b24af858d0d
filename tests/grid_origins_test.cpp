/*
 * Checks two ways of listing the origins in a square: the complete list, row by row, and a shorter
 * list spread over the square. RuleOrigin works the spread rule out independently, and a set drops
 * its repeats to give the expected list. EveryOrigin, first held to a written-out list, is the
 * expected answer once the count fills the square. The last tests need no model and look at
 * distinctness, range and even cover.
 */
#include "measure/grid_origins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

using measure::GridOrigin;
using measure::SpreadOrigins;

TEST(GridOriginsTest, EveryOriginOfTheSquareRowByRow) {
  const std::vector<GridOrigin> origins = measure::EveryOrigin(3);
  const std::vector<GridOrigin> expected = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  EXPECT_EQ(origins, expected);
}

// The rule written out in floating point: origin k at (frac(k / g), frac(k / g^2)) of the square.
GridOrigin RuleOrigin(long k, int side) {
  // g is the plastic number, the real root of g^3 = g + 1. For k = 1 and side 5 the fractions
  // 0.7549 and 0.5698 scale to 3.77 and 2.85, giving origin {3, 2}.
  const double g = 1.32471795724474602596;
  const auto cell = [&](double step) {
    const double fraction = k * step - std::floor(k * step);
    return static_cast<int>(std::floor(fraction * side));
  };
  return {cell(1 / g), cell(1 / (g * g))};
}

TEST(GridOriginsTest, SpreadOriginsFollowThePlasticSequenceSkippingRepeats) {
  for (int side : {1, 2, 5, 16, 64}) {
    for (long count : {1L, 3L, 10L, 100L}) {
      SCOPED_TRACE(testing::Message() << "side " << side << ", count " << count);
      std::vector<GridOrigin> expected;
      std::set<std::pair<int, int>> seen;
      // The cap at side^2 lets the loop end: side 2 has only 4 distinct cells, so a count of 10
      // could not be reached.
      for (long k = 0; static_cast<long>(expected.size()) < std::min<long>(count, side * side); ++k) {
        const GridOrigin o = RuleOrigin(k, side);
        if (seen.insert({o.dx, o.dy}).second) expected.push_back(o);
      }
      const std::vector<GridOrigin> origins = SpreadOrigins(count, side);
      if (count >= side * side) EXPECT_EQ(origins, measure::EveryOrigin(side)) << "a count of side^2 or more is all";
      else EXPECT_EQ(origins, expected);
    }
  }
}

TEST(GridOriginsTest, SpreadOriginsAreDistinctStartAtZeroAndCoverTheSquareEvenly) {
  const int side = 64;
  const std::vector<GridOrigin> origins = SpreadOrigins(256, side);
  ASSERT_EQ(origins.size(), 256u);
  EXPECT_EQ(origins.front(), (GridOrigin{0, 0}));
  std::set<std::pair<int, int>> distinct;
  int perQuarter[2][2] = {};
  for (const GridOrigin& o : origins) {
    ASSERT_TRUE(0 <= o.dx && o.dx < side && 0 <= o.dy && o.dy < side);
    distinct.insert({o.dx, o.dy});
    ++perQuarter[o.dy * 2 / side][o.dx * 2 / side];
  }
  EXPECT_EQ(distinct.size(), 256u);
  // Each 32 x 32 quarter holds a quarter of the origins, give or take a few.
  for (const auto& row : perQuarter)
    for (int n : row) EXPECT_NEAR(n, 64, 6);
  // Every 16 x 16 cell of the square holds some (16 of them, 16 origins each on average).
  std::set<std::pair<int, int>> cells;
  for (const GridOrigin& o : origins) cells.insert({o.dx / 16, o.dy / 16});
  EXPECT_EQ(cells.size(), 16u);
}

TEST(GridOriginsTest, AllButOneOriginStillEnds) {
  // 1023 of 1024 cells is the largest count still below side^2, so the search must get through the
  // longest runs of repeats.
  const std::vector<GridOrigin> origins = SpreadOrigins(32 * 32 - 1, 32);
  std::set<std::pair<int, int>> distinct;
  for (const GridOrigin& o : origins) distinct.insert({o.dx, o.dy});
  EXPECT_EQ(distinct.size(), 32u * 32 - 1);
}

}  // namespace
