#pragma once

#include <cstdint>
#include <vector>

namespace measure {

// A value that stands for `weight` (at least 1) equal values of a sample.
struct WeightedValue {
  double value = 0;
  std::int64_t weight = 1;
};

// The percentile (0..100) of the sample in which each value appears as often as its weight, by
// linear interpolation between the closest ranks (numpy's default): with the n values sorted,
// x[h] for h = (n - 1) percent / 100, x at a fractional h lying between its two neighbours.
// The values are sorted in place; the sample is not empty.
double WeightedPercentile(std::vector<WeightedValue>& sample, double percent);

}  // namespace measure
