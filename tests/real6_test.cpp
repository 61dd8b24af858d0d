/*
 * Pins down a six-byte real format by comparing encoded bytes and decoding them again. Byte 0
 * holds the exponent plus 129, with 0 reserved for the value zero. Bytes 1 to 5 hold a 39-bit
 * fraction, lowest byte first, with the sign in the top bit of byte 5 and the leading 1 implied.
 * These 40 significant bits fit in a double, so decoded values can be compared exactly.
 */
#include "core/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr Real6 kZero = {0, 0, 0, 0, 0, 0};
constexpr Real6 kLargest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
constexpr Real6 kMostNegative = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(Real6Test, EncodesValuesToTheirBytesAndBack) {
  struct Case {
    int line;
    double value;
    Real6 bytes;
  };
  // 10.0 is 1.25 x 2^3, so byte 0 is 0x81 + 3 = 0x84 and the quarter sets 0x20 in byte 5. -5.0 is
  // 1.25 x 2^2 with the sign added, which gives 0x83 and 0xA0.
  const Case cases[] = {
      {__LINE__, 1.0, {0x81, 0, 0, 0, 0, 0}},
      {__LINE__, 0.5, {0x80, 0, 0, 0, 0, 0}},
      {__LINE__, 10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {__LINE__, 40.0, {0x86, 0, 0, 0, 0, 0x20}},
      {__LINE__, -5.0, {0x83, 0, 0, 0, 0, 0xA0}},
      {__LINE__, 1.5, {0x81, 0, 0, 0, 0, 0x40}},
      {__LINE__, 1.0 + std::ldexp(1.0, -39), {0x81, 1, 0, 0, 0, 0}},  // byte 1 is the lowest
      {__LINE__, std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},       // smallest magnitude
      {__LINE__, std::ldexp(2.0 - std::ldexp(1.0, -39), 126), kLargest},
      {__LINE__, -std::ldexp(2.0 - std::ldexp(1.0, -39), 126), kMostNegative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(EncodeReal6(c.value), c.bytes);
    EXPECT_EQ(DecodeReal6(c.bytes), c.value);
  }
}

TEST(Real6Test, NegatingFlipsOnlyTheSignBit) {
  // Zero cannot join this list: 0.0 and -0.0 both encode to six zero bytes, with no sign bit to
  // flip.
  for (double value : {1.0, 0.5, 10.0, 3.14159, 1e-30, 1e30, std::log(65280.0)}) {
    SCOPED_TRACE(value);
    Real6 flipped = EncodeReal6(value);
    flipped[5] ^= 0x80;
    EXPECT_EQ(EncodeReal6(-value), flipped);
  }
}

// Rounding to nearest leaves at most half a unit of the last place, 2^-40 of the value.
TEST(Real6Test, LogarithmsOfCountsAndRastersRoundTripWithinHalfAUnit) {
  for (int n = 1; n <= 65280; ++n) {
    const double value = std::log(static_cast<double>(n));
    const double back = DecodeReal6(EncodeReal6(value));
    // For a value from 2^e up to 2^(e+1), half a unit is 2^(e-40), which is at most value x 2^-40.
    // At n = 1 the logarithm and the bound are both 0, so zero must come back exactly.
    ASSERT_LE(std::fabs(back - value), std::ldexp(value, -40)) << "ln " << n;
  }
}

TEST(Real6Test, RoundsToTheNearestFractionWithTiesToEven) {
  const double unit = std::ldexp(1.0, -39);  // one unit of the fraction at exponent 0
  struct Case {
    int line;
    double value;
    Real6 bytes;
  };
  // The last case lies below 2^-128 and reaches it only by rounding, so the check for too small a
  // value has to come after the rounding.
  const Case cases[] = {
      {__LINE__, 1.0 + unit / 2, {0x81, 0, 0, 0, 0, 0}},                     // tie, down to even 0
      {__LINE__, 1.0 + 3 * unit / 2, {0x81, 2, 0, 0, 0, 0}},                 // tie, up to even 2
      {__LINE__, 1.0 + unit / 2 + std::ldexp(1.0, -52), {0x81, 1, 0, 0, 0, 0}},  // just above a tie
      {__LINE__, 1.0 + unit - std::ldexp(1.0, -52), {0x81, 1, 0, 0, 0, 0}},      // just below a unit
      {__LINE__, 2.0 - unit / 4, {0x82, 0, 0, 0, 0, 0}},  // all ones carry into the exponent
      {__LINE__, -(2.0 - unit / 4), {0x82, 0, 0, 0, 0, 0x80}},
      {__LINE__, std::ldexp(1.0 - std::ldexp(1.0, -50), -128), {0x01, 0, 0, 0, 0, 0}},  // up to the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(EncodeReal6(c.value), c.bytes);
  }
}

TEST(Real6Test, ValuesOutsideTheFormatBecomeZeroOrTheLargestOfTheirSign) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int line;
    double value;
    Real6 bytes;
  };
  // 2^-129 would need exponent byte 0, which already means zero, and 2^127 would need 256, which a
  // byte cannot hold.
  const Case cases[] = {
      {__LINE__, 0.0, kZero},
      {__LINE__, -0.0, kZero},
      {__LINE__, std::numeric_limits<double>::quiet_NaN(), kZero},
      {__LINE__, -std::numeric_limits<double>::quiet_NaN(), kZero},
      {__LINE__, std::ldexp(1.0, -129), kZero},
      {__LINE__, -std::ldexp(1.0, -129), kZero},
      {__LINE__, std::numeric_limits<double>::denorm_min(), kZero},
      {__LINE__, std::ldexp(1.0, 127), kLargest},
      {__LINE__, std::ldexp(2.0 - std::ldexp(1.0, -41), 126), kLargest},  // would round up to 2^127
      {__LINE__, 1e300, kLargest},
      {__LINE__, std::numeric_limits<double>::max(), kLargest},
      {__LINE__, inf, kLargest},
      {__LINE__, -inf, kMostNegative},
      {__LINE__, -1e39, kMostNegative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(EncodeReal6(c.value), c.bytes);
  }
}

TEST(Real6Test, EveryBytePatternDecodes) {
  EXPECT_EQ(DecodeReal6({0, 0xFF, 0x12, 0x34, 0x56, 0xFF}), 0.0) << "exponent 0 is zero";
  EXPECT_EQ(DecodeReal6({0xFF, 0, 0, 0, 0, 0}), std::ldexp(1.0, 126));
  EXPECT_EQ(DecodeReal6({0xFF, 0, 0, 0, 0, 0x80}), -std::ldexp(1.0, 126));
  // Every pattern with a nonzero exponent is a value that encodes back to the same bytes.
  std::uint32_t seed = 1;
  for (int k = 0; k < 100000; ++k) {
    Real6 bytes;
    for (std::uint8_t& byte : bytes) {
      // The fixed seed and the unsigned wraparound give the same patterns on every run.
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(seed >> 24);
    }
    // Patterns with exponent byte 0 all decode to zero and would encode back as six zero bytes, so
    // they cannot round trip.
    if (bytes[0] == 0) bytes[0] = 1;
    ASSERT_EQ(EncodeReal6(DecodeReal6(bytes)), bytes) << k;
  }
}

}  // namespace
