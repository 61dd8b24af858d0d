/*
 * Sorts weighted values and interpolates between two neighbouring ranks, found by walking the
 * weights so that repeats are never expanded.
 */
#include "measure/weighted_percentile.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace measure {

namespace {

// The value at 0-based rank `rank` of the sorted sample with its repeats.
double AtRank(const std::vector<WeightedValue>& sorted, std::int64_t rank) {
  for (const WeightedValue& v : sorted) {
    if (rank < v.weight) return v.value;
    rank -= v.weight;
  }
  return sorted.back().value;
}

}  // namespace

double WeightedPercentile(std::vector<WeightedValue>& sample, double percent) {
  assert(!sample.empty());
  std::sort(sample.begin(), sample.end(), [](const WeightedValue& a, const WeightedValue& b) { return a.value < b.value; });
  std::int64_t n = 0;
  for (const WeightedValue& v : sample) n += v.weight;
  // Value 10 with weight 3 and 20 with weight 1 give n = 4; at 90 percent h = 2.7, between ranks 2
  // and 3, so 17.
  const double h = static_cast<double>(n - 1) * percent / 100;
  const double lowerRank = std::floor(h);
  const double lower = AtRank(sample, static_cast<std::int64_t>(lowerRank));
  // At 100 percent the next rank would be n, hence the cap.
  const double upper = AtRank(sample, std::min(static_cast<std::int64_t>(lowerRank) + 1, n - 1));
  return lower + (h - lowerRank) * (upper - lower);
}

}  // namespace measure
