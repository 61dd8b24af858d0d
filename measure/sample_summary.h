#pragma once

#include <cstdint>
#include <optional>

namespace measure {

// The smallest, mean, largest and the sample standard deviation (with n - 1) of a set of
// values; the deviation is empty for fewer than two values, everything for none.
struct SampleSummary {
  std::int64_t count = 0;
  std::optional<double> minimum, mean, standardDeviation, maximum;
};

// The figures of a set of values, gathered one value at a time without keeping the values
// (Welford's running mean and sum of squared deviations).
class SummaryAccumulator {
 public:
  void Add(double value);
  // Adds the value `times` (at least 1) times over, in one step (the weighted form of Welford's
  // update, the same as Add for one time).
  void AddRepeated(double value, std::int64_t times);
  SampleSummary Result() const;

 private:
  std::int64_t count_ = 0;
  double mean_ = 0, squares_ = 0, minimum_ = 0, maximum_ = 0;
};

// The same figures for whole numbers, from exact sums: the mean and deviation are rounded once,
// at the end. Exact for counts below 2^32 over at most 2^30 values (the largest image and the
// origins of the largest raster), where n sum x^2 stays below 2^124.
class CountAccumulator {
 public:
  void Add(std::int64_t value) { AddRepeated(value, 1); }
  // Adds the value `times` (at least 1) times over, exactly.
  void AddRepeated(std::int64_t value, std::int64_t times);
  SampleSummary Result() const;

 private:
  std::int64_t count_ = 0, minimum_ = 0, maximum_ = 0;
  __int128 sum_ = 0, squares_ = 0;
};

}  // namespace measure
