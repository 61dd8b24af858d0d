#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace measure {

// The smallest, mean, largest and the sample standard deviation (with n - 1) of a set of
// values; the deviation is empty for fewer than two values, everything for none.
struct SampleSummary {
  std::int64_t count = 0;
  std::optional<double> minimum, mean, standardDeviation, maximum;
};

SampleSummary Summarize(std::span<const double> values);

}  // namespace measure
