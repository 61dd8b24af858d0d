#pragma once

#include "measure/double_lanes.h"

// e^x of four doubles at once, within 1 ulp, in plain IEEE operations: the same bits on every
// machine and in both forms of the code.
namespace measure {

// e^x lane by lane for finite x: 0 below about -745, infinity above about 709.8, the subnormal
// results between rounded once. x = k ln 2 + r with k the nearest whole number to x / ln 2 and
// |r| <= ln(2) / 2, k ln 2 taken in a high part exact in k and a low part; e^r = 1 + 2 r / (2 - c)
// with c = r - r^2 P(r^2), P a polynomial of degree 4 fitted to it; then 2^k in two halves, so that
// neither overflows before the product does.
[[gnu::always_inline]] inline void ExpOfLanes(const Lanes& x, Lanes& e) {
  constexpr double kLn2High = 0x1.62e42feep-1, kLn2Low = 0x1.a39ef35793c76p-33, kOverLn2 = 0x1.71547652b82fep0;
  constexpr double kP1 = 0x1.555555555553ep-3, kP2 = -0x1.6c16c16bebd93p-9, kP3 = 0x1.1566aaf25de2cp-14,
                   kP4 = -0x1.bbd41c5d26bf1p-20, kP5 = 0x1.6376972bea4d0p-25;
  // Past these the result is 0 or infinity whatever x is; within them k fits the halves' exponents.
  Lanes bounded;
  Choose(x < -746.0, Lanes{} - 746.0, x, bounded);
  Choose(bounded > 710.0, Lanes{} + 710.0, bounded, bounded);
  // k rounded to the nearest by the addition of 1.5 2^52, whose last bits then hold it.
  const Lanes shifted = bounded * kOverLn2 + 0x1.8p52;
  const Lanes dk = shifted - 0x1.8p52;
  const LaneWords k = ((LaneWords)shifted << 13) >> 13;
  const Lanes high = bounded - dk * kLn2High, low = dk * kLn2Low;
  const Lanes r = high - low, t = r * r;
  const Lanes c = r - t * (kP1 + t * (kP2 + t * (kP3 + t * (kP4 + t * kP5))));
  const Lanes y = 1.0 - ((low - (r * c) / (2.0 - c)) - high);
  const LaneWords half = k >> 1, rest = k - half;
  e = y * (Lanes)((half + 1023) << 52) * (Lanes)((rest + 1023) << 52);
}

}  // namespace measure
