/*
 * Checks ClipLine against a slow, direct definition of a line. StepOf computes the pixel of one
 * step from the endpoints alone, while Walk replays a returned LineSpan by adding up its error
 * term. Small random lines are compared over all their steps; lines with very distant endpoints
 * are compared along the span and just beyond its two ends.
 */
#include "screen/line_span.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using gfx::ClipLine;
using gfx::LineSpan;
using gfx::PixelBox;

struct Step {
  std::int64_t index, x, y;
  bool operator==(const Step&) const = default;
};

// Step i of the line from its definition: i pixels along the longer axis, and
// floor(i * shorter / longer + 1/2) along the shorter one.
Step StepOf(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::int64_t i) {
  const std::int64_t dirX = x2 < x1 ? -1 : 1, dirY = y2 < y1 ? -1 : 1;
  const std::int64_t lengthX = (x2 - x1) * dirX, lengthY = (y2 - y1) * dirY;
  const bool xMajor = lengthX >= lengthY;
  const std::int64_t longer = xMajor ? lengthX : lengthY;
  const std::int64_t shorter = xMajor ? lengthY : lengthX;
  // Doubling numerator and denominator keeps the 1/2 in whole numbers, and a tie rounds away from
  // the start: (0,0)-(4,2) at i = 1 gives (4 + 4) / 8 = 1. With endpoints across the int range the
  // product can reach about 2^65, hence __int128. A line of one pixel has longer == 0 and must not
  // reach the division.
  const auto offset =
      longer == 0 ? 0
                  : static_cast<std::int64_t>((__int128{2} * i * shorter + longer) / (2 * longer));
  return xMajor ? Step{i, x1 + dirX * i, y1 + dirY * offset}
                : Step{i, x1 + dirX * offset, y1 + dirY * i};
}

std::int64_t StepCount(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  return std::max(x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2) + 1;
}

bool Inside(const Step& s, const PixelBox& box) {
  return box.x1 <= s.x && s.x <= box.x2 && box.y1 <= s.y && s.y <= box.y2;
}

// Needs first <= last, because only reaching last ends the loop; last itself is included. The
// span's x, y and error belong to step first, not to the start of the unclipped line.
std::vector<Step> Walk(const LineSpan& span) {
  std::vector<Step> steps;
  std::int64_t x = span.x, y = span.y, error = span.error;
  for (std::int64_t i = span.first;; ++i) {
    steps.push_back({i, x, y});
    if (i == span.last) break;
    x += span.majorDx;
    y += span.majorDy;
    error += span.errorStep;
    // Subtracting the limit instead of zeroing the error carries the remainder into later steps.
    if (error >= span.errorLimit) {
      error -= span.errorLimit;
      x += span.minorDx;
      y += span.minorDy;
    }
  }
  return steps;
}

TEST(ClipLineTest, WalkGivesExactlyTheStepsInsideTheBoxForSmallLines) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::int64_t x1 = coordinate(random), y1 = coordinate(random);
    const std::int64_t x2 = coordinate(random), y2 = coordinate(random);
    const std::int64_t bx = coordinate(random) / 2, by = coordinate(random) / 2;
    // coordinate / 3 lies in -13..13, so the box is 1 to 27 pixels wide and high, never empty.
    const PixelBox box{bx, by, bx + coordinate(random) / 3 + 13, by + coordinate(random) / 3 + 13};
    std::vector<Step> expected;
    for (std::int64_t i = 0; i < StepCount(x1, y1, x2, y2); ++i) {
      const Step s = StepOf(x1, y1, x2, y2, i);
      if (Inside(s, box)) expected.push_back(s);
    }
    const std::optional<LineSpan> span = ClipLine(x1, y1, x2, y2, box);
    SCOPED_TRACE(testing::Message()
                 << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") box (" << box.x1 << ","
                 << box.y1 << ")-(" << box.x2 << "," << box.y2 << ")");
    if (expected.empty()) {
      ASSERT_FALSE(span.has_value());
    } else {
      ASSERT_TRUE(span.has_value());
      // Step equality includes the index, so this also checks the span's first and last.
      ASSERT_EQ(Walk(*span), expected);
    }
  }
}

// Along a line each coordinate moves in one direction only, so the steps inside a box form one
// unbroken run. Correct steps with an outside neighbour at each end therefore show the span is
// complete, without trying up to 2^32 steps.
TEST(ClipLineTest, FarAwayEndpointsGiveTheStepsInsideAndNoMore) {
  const PixelBox screen{0, 0, 639, 479};
  struct Case {
    int line;
    std::int64_t x1, y1, x2, y2;
    bool crosses;
  };
  const Case cases[] = {
      {__LINE__, -32768, -20000, 32767, 20479, true},
      {__LINE__, 32767, 20479, -32768, -20000, true},              // the same line backwards
      {__LINE__, -100000, 240, 100000, 250, true},                 // nearly horizontal
      {__LINE__, 320, -1000000000, 321, 1000000000, true},         // nearly vertical
      {__LINE__, INT_MIN, INT_MIN, INT_MAX, INT_MAX, true},        // the diagonal through (0, 0)
      {__LINE__, INT_MAX, INT_MIN, INT_MIN + 700, INT_MAX, true},  // steep, through the middle
      {__LINE__, INT_MIN, 480, INT_MAX, 480, false},               // just below the screen
      {__LINE__, -50000, 9995, 50000, -10005, false},              // passes by the top left corner
      {__LINE__, 700, 500, 700, 500, false},                       // one pixel, off screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<LineSpan> span = ClipLine(c.x1, c.y1, c.x2, c.y2, screen);
    ASSERT_EQ(span.has_value(), c.crosses);
    if (!span) continue;
    const std::vector<Step> walked = Walk(*span);
    for (const Step& s : walked) {
      ASSERT_EQ(s, StepOf(c.x1, c.y1, c.x2, c.y2, s.index));
      ASSERT_TRUE(Inside(s, screen));
    }
    if (span->first > 0) {
      EXPECT_FALSE(Inside(StepOf(c.x1, c.y1, c.x2, c.y2, span->first - 1), screen));
    }
    if (span->last + 1 < StepCount(c.x1, c.y1, c.x2, c.y2)) {
      EXPECT_FALSE(Inside(StepOf(c.x1, c.y1, c.x2, c.y2, span->last + 1), screen));
    }
  }
}

}  // namespace
