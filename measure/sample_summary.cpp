#include "measure/sample_summary.h"

#include <algorithm>
#include <cmath>

namespace measure {

SampleSummary Summarize(std::span<const double> values) {
  SummaryAccumulator accumulator;
  for (double v : values) accumulator.Add(v);
  return accumulator.Result();
}

void SummaryAccumulator::Add(double value) {
  ++count_;
  if (count_ == 1) {
    mean_ = minimum_ = maximum_ = value;
    return;
  }
  minimum_ = std::min(minimum_, value);
  maximum_ = std::max(maximum_, value);
  const double before = mean_;
  mean_ += (value - before) / static_cast<double>(count_);
  squares_ += (value - before) * (value - mean_);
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

}  // namespace measure
