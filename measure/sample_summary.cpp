#include "measure/sample_summary.h"

#include <algorithm>
#include <cmath>

namespace measure {

SampleSummary Summarize(std::span<const double> values) {
  SampleSummary summary;
  summary.count = static_cast<std::int64_t>(values.size());
  if (values.empty()) return summary;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  summary.minimum = *low;
  summary.maximum = *high;
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  // The mean of equal values is that value, whatever the rounding of the sum.
  summary.mean = std::clamp(mean, *low, *high);
  if (values.size() < 2) return summary;
  double squares = 0;
  for (double v : values) squares += (v - *summary.mean) * (v - *summary.mean);
  summary.standardDeviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
  return summary;
}

}  // namespace measure
