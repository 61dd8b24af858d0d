/*
 * Gathers the count, extremes, mean and sample deviation of repeated values in two ways: as
 * running figures in double precision, or as exact 128-bit sums for whole numbers. Result only
 * reads the state, so it can be called between additions.
 */
#include "measure/sample_summary.h"

#include <algorithm>
#include <cmath>

namespace measure {

void SummaryAccumulator::Add(double value) { AddRepeated(value, 1); }

void SummaryAccumulator::AddRepeated(double value, std::int64_t times) {
  count_ += times;
  // True only for the first addition, as times is at least 1; the zeros the extremes start from
  // must not enter them.
  if (count_ == times) {
    mean_ = minimum_ = maximum_ = value;
    return;
  }
  minimum_ = std::min(minimum_, value);
  maximum_ = std::max(maximum_, value);
  const double before = mean_;
  const auto weight = static_cast<double>(times);
  mean_ += (value - before) * weight / static_cast<double>(count_);
  // One factor uses the old mean, the other the new. Adding 2 once and 5 twice moves the mean from
  // 2 to 4 and adds 3 * 1 * 2 = 6, which is 4 + 1 + 1.
  squares_ += (value - before) * (value - mean_) * weight;
}

SampleSummary SummaryAccumulator::Result() const {
  SampleSummary summary;
  summary.count = count_;
  if (count_ == 0) return summary;
  summary.minimum = minimum_;
  summary.maximum = maximum_;
  // Rounding may carry the running mean a hair past the values it is the mean of.
  summary.mean = std::clamp(mean_, minimum_, maximum_);
  if (count_ > 1) summary.standardDeviation = std::sqrt(std::max(squares_, 0.0) / static_cast<double>(count_ - 1));
  return summary;
}

void CountAccumulator::AddRepeated(std::int64_t value, std::int64_t times) {
  // Has to precede the change of count_, which tells whether a value came before.
  minimum_ = count_ == 0 ? value : std::min(minimum_, value);
  maximum_ = count_ == 0 ? value : std::max(maximum_, value);
  count_ += times;
  sum_ += static_cast<__int128>(value) * times;
  squares_ += static_cast<__int128>(value) * value * times;
}

SampleSummary CountAccumulator::Result() const {
  SampleSummary summary;
  summary.count = count_;
  if (count_ == 0) return summary;
  summary.minimum = static_cast<double>(minimum_);
  summary.maximum = static_cast<double>(maximum_);
  summary.mean = static_cast<double>(static_cast<long double>(sum_) / count_);
  if (count_ > 1) {
    // n (n - 1) s^2 = n sum x^2 - (sum x)^2, exact in integers.
    const __int128 scaled = count_ * squares_ - sum_ * sum_;
    const long double variance = static_cast<long double>(scaled) / (static_cast<long double>(count_) * (count_ - 1));
    summary.standardDeviation = static_cast<double>(std::sqrt(variance));
  }
  return summary;
}

}  // namespace measure
