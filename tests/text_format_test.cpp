/*
 * Pins down how numbers become text and how reals become bounded integers. The two roundings
 * differ on exact halves: RealText turns 2.5 into "2", while RoundHalfAway turns it into 3. Most
 * cases sit in tables whose rows carry their own source line, so a failure in the shared loop
 * points to its row.
 */
#include "screen/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TextFormatTest, IntegersArePlainOrRightAlignedInAMinimumWidth) {
  EXPECT_EQ(IntText(42), "42");
  EXPECT_EQ(IntText(-7), "-7");
  EXPECT_EQ(IntText(0), "0");
  // The magnitude 2^63 does not fit in int64, so code that negates the number before writing its
  // digits would overflow here.
  EXPECT_EQ(IntText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntTextWidth(1, 3), "  1");
  // The sign counts towards the width: "-12" takes three of the five places and leaves two spaces.
  EXPECT_EQ(IntTextWidth(-12, 5), "  -12");
  EXPECT_EQ(IntTextWidth(12345, 3), "12345") << "a longer number is not cut";
  EXPECT_EQ(IntTextWidth(5, 0), "5");
}

TEST(TextFormatTest, RealsAreFixedPointRightAlignedInAMinimumWidth) {
  struct Case {
    int line;
    double value;
    int width, decimals;
    const char* text;
  };
  // Exact halves go to the even digit: 123456789.125 is exact in binary and ends in .12, not .13.
  // The sign is settled after rounding, so -0.000001 at five decimals loses its minus.
  const Case cases[] = {
      {__LINE__, 1.261859, 2, 5, "1.26186"},
      {__LINE__, -1.261859, 2, 5, "-1.26186"},
      {__LINE__, 1.5, 8, 2, "    1.50"},
      {__LINE__, -1.5, 8, 2, "   -1.50"},
      {__LINE__, 2.0794415, 7, 3, "  2.079"},
      {__LINE__, 0.0, 5, 3, "0.000"},
      {__LINE__, -0.0, 6, 3, " 0.000"},              // negative zero prints as zero
      {__LINE__, -0.000001, 2, 5, "0.00000"},       // rounds to zero: no minus sign
      {__LINE__, -0.000006, 2, 5, "-0.00001"},      // rounds away from zero: keeps it
      {__LINE__, 2.5, 1, 0, "2"},                   // no decimals: no point either
      {__LINE__, 123456789.125, 3, 2, "123456789.12"},
      {__LINE__, -1e20, 0, 1, "-100000000000000000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RealText(c.value, c.width, c.decimals), c.text);
  }
}

TEST(TextFormatTest, AHugeRealIsWrittenInFull) {
  const std::string text = RealText(1e300, 10, 2);
  // 1e300 has 301 digits before the point; the point and two decimals add 3.
  EXPECT_EQ(text.size(), 301u + 3u);
  EXPECT_EQ(text.substr(0, 3), "100");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST(TextFormatTest, RoundHalfAwayRoundsHalvesAwayFromZeroAndClampsToItsRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
  const std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    int line;
    double value;
    std::int64_t lo, hi, rounded;
  };
  // Limits must apply before the conversion to int64, because converting 1e19, which is above
  // 2^63, is undefined. NaN gives lo. The last two rows probe limits that a double cannot hold
  // exactly: int64Max becomes 2^63 when converted, and 2^53 + 1 becomes 2^53.
  const Case cases[] = {
      {__LINE__, 0.5, -100, 100, 1},
      {__LINE__, -0.5, -100, 100, -1},
      {__LINE__, 1.5, -100, 100, 2},
      {__LINE__, 2.5, -100, 100, 3},  // not to even
      {__LINE__, -2.5, -100, 100, -3},
      {__LINE__, 16.5, -100, 100, 17},
      {__LINE__, 16.4999, -100, 100, 16},
      {__LINE__, -0.4, -100, 100, 0},
      {__LINE__, 99.6, -100, 100, 100},
      {__LINE__, 100.5, -100, 100, 100},  // rounds past hi
      {__LINE__, -100.5, -100, 100, -100},
      {__LINE__, 1e300, -32768, 32767, 32767},
      {__LINE__, -1e300, -32768, 32767, -32768},
      {__LINE__, inf, 0, 10, 10},
      {__LINE__, -inf, 0, 10, 0},
      {__LINE__, std::nan(""), 3, 10, 3},
      {__LINE__, 1e19, int64Min, int64Max, int64Max},
      {__LINE__, -1e19, int64Min, int64Max, int64Min},
      {__LINE__, 9223372036854774784.0, int64Min, int64Max, 9223372036854774784},  // largest below 2^63
      {__LINE__, 9007199254740992.0, 0, 9007199254740993, 9007199254740992},  // 2^53, hi above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RoundHalfAway(c.value, c.lo, c.hi), c.rounded);
  }
}

}  // namespace
