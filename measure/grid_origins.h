#pragma once

#include <cstdint>
#include <vector>

namespace measure {

// A shift of the covering grid: its boxes have corners (x1 - dx + k R, y1 - dy + j R).
struct GridOrigin {
  int dx = 0, dy = 0;
  friend bool operator==(const GridOrigin&, const GridOrigin&) = default;
};

// Every origin 0 <= dx, dy < side, row by row: (0, 0), (1, 0), ..., (side - 1, side - 1).
std::vector<GridOrigin> EveryOrigin(int side);

// `count` distinct origins spread evenly over the side x side square, the same every run.
// Origin k (k = 0, 1, 2, ...) is (floor(frac(k / g) side), floor(frac(k / g^2) side)), where
// g = 1.3247179572... is the plastic number (the real root of g^3 = g + 1); the fractions are
// taken in 64-bit fixed point, so the set is exact on every machine. An origin met again is
// skipped until `count` distinct ones are collected. The first is (0, 0), and every prefix of
// the sequence covers the square evenly. A count of side^2 or more gives every origin.
// The origins already met are recorded in a bitmap of the square up to this many origins, and
// in a set of those met beyond it, so that the record stays small for a large square.
std::vector<GridOrigin> SpreadOrigins(std::int64_t count, int side);
inline constexpr std::int64_t kSpreadBitmapOrigins = std::int64_t{1} << 27;

}  // namespace measure
