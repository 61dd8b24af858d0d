#pragma once

#include <cstdint>
#include <utility>

#include "image/sample_plane.h"

// What the grey mapping needs to know of a plane's values: physical values (zero + scale *
// stored) of the defined pixels, infinities left out.

struct PlaneStatistics {
  double low = 0, high = 0;    // the smallest and largest finite defined value; 0, 0 when there is none
  std::int64_t undefined = 0;  // pixels whose sample is NaN or the blank value
};

PlaneStatistics StatisticsOf(const SamplePlane& plane);

// The percentiles p1 and p2 (0..100) of the finite defined values, each linear between the two
// ranks around p / 100 * (n - 1), as numpy's default gives them; 0 when no value is finite.
std::pair<double, double> DefinedPercentiles(const SamplePlane& plane, double p1, double p2);
