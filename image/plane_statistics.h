#pragma once

#include <cstdint>
#include <utility>

#include "core/sample_view.h"
#include "image/sample_plane.h"

// What the grey mapping needs to know of a plane's values: physical values (zero + scale *
// stored) of the defined pixels, infinities left out. The samples are read where they lie, in
// whatever layout and byte order the view describes.

struct PlaneStatistics {
  double low = 0, high = 0;    // the smallest and largest finite defined value; 0, 0 when there is none
  std::int64_t undefined = 0;  // pixels whose sample is NaN or the blank value
  bool anyFinite = false;      // whether any defined value is finite (low and high then are theirs)
};

// The statistics of a plane from those of two parts of it that do not overlap (blocks of its
// rows read one after another), as StatisticsOf of the whole would give them.
PlaneStatistics Combined(const PlaneStatistics& a, const PlaneStatistics& b);

PlaneStatistics StatisticsOf(const SampleView& samples);
inline PlaneStatistics StatisticsOf(const SamplePlane& plane) { return StatisticsOf(plane.View()); }

// The percentiles p1 and p2 (0..100) of the finite defined values, each linear between the two
// ranks around p / 100 * (n - 1), as numpy's default gives them; 0 when no value is finite.
std::pair<double, double> DefinedPercentiles(const SampleView& samples, double p1, double p2);
inline std::pair<double, double> DefinedPercentiles(const SamplePlane& plane, double p1, double p2) {
  return DefinedPercentiles(plane.View(), p1, p2);
}
