#pragma once

#include <cstddef>
#include <cstdint>

// The smallest and largest finite value of an array of reals and how many of its values are
// NaN, several values an instruction: the pass over every sample of a real-valued image that
// its grey mapping needs first.
template <typename T>
struct RealExtremes {
  T low;   // +infinity when no value is finite
  T high;  // -infinity when no value is finite
  std::int64_t nans = 0;
};

RealExtremes<float> FiniteExtremes(const float* values, std::size_t count);
RealExtremes<double> FiniteExtremes(const double* values, std::size_t count);
