#pragma once

#include "measure/double_lanes.h"

// The natural logarithm of four doubles at once, within 1 ulp, in plain IEEE operations: the same
// bits on every machine and in both forms of the code.
namespace measure {

// ln x lane by lane, for x above 0 and finite (subnormal too). x = 2^k m with m in
// [sqrt(1/2), sqrt(2)); with f = m - 1 and s = f / (2 + f), ln m = 2 atanh s, whose series in s^2
// past its first term is a polynomial R of degree 7 fitted to it; k ln 2 is taken in a high part
// exact in k and a low part, so that the sum keeps its last bits. Away from m = 1 (|f| beyond
// about 0.38) the square f^2 / 2 is split out first, as the error there asks.
[[gnu::always_inline]] inline void LogOfLanes(const Lanes& x, Lanes& ln) {
  constexpr double kLn2High = 0x1.62e42feep-1, kLn2Low = 0x1.a39ef35793c76p-33;
  constexpr double kR1 = 0x1.5555555555593p-1, kR2 = 0x1.999999997fa04p-2, kR3 = 0x1.2492494229359p-2,
                   kR4 = 0x1.c71c51d8e78afp-3, kR5 = 0x1.7466496cb03dep-3, kR6 = 0x1.39a09d078c69fp-3,
                   kR7 = 0x1.2f112df3e5244p-3;
  // A subnormal x is first made normal by 2^54, its exponent lowered to match.
  const LaneWords subnormal = x < 0x1p-1022;
  Lanes normal;
  Choose(subnormal, x * 0x1p54, x, normal);
  LaneWords bits = (LaneWords)normal;
  const LaneWords high = (bits >> 32) & 0xfffff;
  // The mantissa's top bits past sqrt(2) take the next power of two: `up` is 2^20 there.
  const LaneWords up = (high + 0x95f64) & 0x100000;
  const LaneWords k = (bits >> 52) - 1023 - (subnormal & 54) + (up >> 20);
  bits = ((high | (up ^ 0x3ff00000)) << 32) | (bits & 0xffffffff);
  const Lanes f = (Lanes)bits - 1.0;
  // k as a double: its bits added to those of 1.5 2^52, whose last bits then hold k exactly.
  const Lanes dk = (Lanes)(k + 0x4338000000000000) - 0x1.8p52;
  const Lanes s = f / (2.0 + f), z = s * s, w = z * z;
  const Lanes r = z * (kR1 + w * (kR3 + w * (kR5 + w * kR7))) + w * (kR2 + w * (kR4 + w * kR6));
  const Lanes halfSquare = 0.5 * f * f;
  const Lanes far = dk * kLn2High - ((halfSquare - (s * (halfSquare + r) + dk * kLn2Low)) - f);
  const Lanes near = dk * kLn2High - ((s * (f - r) - dk * kLn2Low) - f);
  Choose(((high - 0x6147a) | (0x6b851 - high)) > 0, far, near, ln);
}

// ln x of one value, by the same operations.
inline double LogOf(double x) {
  const Lanes lanes = Lanes{} + x;
  Lanes ln;
  LogOfLanes(lanes, ln);
  return ln[0];
}

}  // namespace measure
