#pragma once

#include <cstdint>
#include <string>

// Numbers as the screen shows them.

// Decimal digits with a minus sign when negative: 42, -7.
std::string IntText(std::int64_t value);

// Right-aligned in at least `width` characters, blanks on the left: IntTextWidth(1, 3) is "  1".
std::string IntTextWidth(std::int64_t value, int width);

// Fixed-point with `decimals` decimals, right-aligned in at least `width` characters:
// RealText(1.261859, 2, 5) is "1.26186". A negative zero is written as zero.
std::string RealText(double value, int width, int decimals);

// The nearest integer, halves away from zero (0.5 gives 1, -2.5 gives -3). Values beyond the
// range [lo, hi], infinities and NaN are brought into it (NaN to lo), so the conversion never
// overflows.
std::int64_t RoundHalfAway(double value, std::int64_t lo, std::int64_t hi);
