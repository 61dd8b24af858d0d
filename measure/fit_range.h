#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "measure/box_counter.h"
#include "measure/series_result.h"

// The range of rasters over which ln N against ln R is straight, chosen from the counts alone.
namespace measure {

// A run is at least this many consecutive rasters of the series, ...
inline constexpr std::size_t kShortestFitRun = 4;
// ... its smallest raster at least this many pixels where such a run exists.
inline constexpr int kSmallestRunRaster = 4;
// The most rasters a range is chosen from: every run of them is fitted.
inline constexpr std::size_t kMostRangeCandidates = 64;
// Runs whose residual deviations differ by no more than this are equally straight.
inline constexpr double kEquallyStraight = 1e-12;

// The rasters a range is chosen from when the user names none: the powers of two from 1 to a
// quarter of the region's shorter side (at least the raster 1), largest first.
std::vector<int> RangeCandidates(const Region& region);

// The rasters[begin] .. rasters[end - 1] of the series (largest first) to fit: among the runs of
// at least kShortestFitRun consecutive rasters that all have boxes and whose smallest raster is
// at least kSmallestRunRaster, the straightest: the smallest residual standard deviation s of
// the least-squares line of ln N on ln R; of equally straight runs the longest, then the one of
// the smaller rasters. Without such a run, the same over runs from any raster; without any run of
// kShortestFitRun, every raster (the fit then takes those with boxes).
struct FitRange {
  std::size_t begin = 0, end = 0;
};
FitRange StraightestRun(std::span<const RasterSeries> rasters);

}  // namespace measure
