#include "screen/text_format.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

std::string PadLeft(std::string text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string IntText(std::int64_t value) { return std::to_string(value); }

std::string IntTextWidth(std::int64_t value, int width) { return PadLeft(IntText(value), width); }

std::string RealText(double value, int width, int decimals) {
  assert(decimals >= 0);
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  // A negative value that rounds to zero keeps its sign in printf ("-0.00"); here it is zero.
  const bool hasDigit = text.find_first_of("0123456789") != std::string::npos;
  if (text[0] == '-' && hasDigit && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return PadLeft(std::move(text), width);
}

std::int64_t RoundHalfAway(double value, std::int64_t lo, std::int64_t hi) {
  assert(lo <= hi);
  constexpr double kTwoToThe63 = 9223372036854775808.0;
  if (std::isnan(value) || value <= -kTwoToThe63) return lo;
  if (value >= kTwoToThe63) return hi;
  // A double below 2^63 in magnitude is a whole number or rounds to one of the same bound, so
  // the conversion is exact and cannot overflow.
  return std::clamp(static_cast<std::int64_t>(std::round(value)), lo, hi);
}
