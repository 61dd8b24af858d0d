/*
 * Picks a round tick step, lists its multiples in a range and formats them with decimals to match.
 */
#include "analysis/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double TickStep(double span, int most) {
  if (!(span > 0)) return 1;
  const double rough = span / std::max(most, 1);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // Span 7 with `most` 5 gives rough 1.4 and power 1, so the step is 2.
  for (const double factor : {1.0, 2.0, 5.0})
    if (factor * power >= rough * (1 - 1e-12)) return factor * power;
  return 10 * power;
}

std::string TickText(double value, double step) {
  char text[32];
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  // Rounding noise just below zero would otherwise print as "-0".
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value) < step / 2 ? 0.0 : value);
  return text;
}

std::vector<double> TickValues(double low, double high, double step) {
  // More than this many is a step too small for the numbers to tell apart.
  constexpr std::size_t kMostTicks = 1000;
  std::vector<double> values;
  if (!(step > 0) || !(low <= high) || !std::isfinite(low) || !std::isfinite(high)) return values;
  // The tolerances keep end ticks that rounding puts just outside the range.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9 && values.size() < kMostTicks; ++k) {
    // Past 2^53 ++k no longer changes k, so the same value would repeat.
    if (!values.empty() && k * step <= values.back()) break;
    values.push_back(k * step);
  }
  return values;
}
