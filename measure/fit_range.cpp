/*
 * Chooses which stretch of a raster series to fit, by trying the contiguous runs and keeping the
 * one whose log-log fit deviates least from a line. RangeCandidates supplies raster sizes, largest
 * first, and StraightestRun searches a counted series in that same order.
 */
#include "measure/fit_range.h"

#include <algorithm>
#include <optional>

#include "measure/log_log_fit.h"

namespace measure {

namespace {

struct Run {
  FitRange range;
  double deviation = 0;
};

// Whether run a is to be chosen over run b.
bool Straighter(const Run& a, const Run& b) {
  // Deviations within kEquallyStraight of each other count as equal; the longer run then wins, and
  // between equal lengths the one reaching further down the list.
  if (a.deviation < b.deviation - kEquallyStraight) return true;
  if (a.deviation > b.deviation + kEquallyStraight) return false;
  const std::size_t lengthA = a.range.end - a.range.begin, lengthB = b.range.end - b.range.begin;
  if (lengthA != lengthB) return lengthA > lengthB;
  return a.range.end > b.range.end;
}

std::optional<Run> StraightestFrom(std::span<const RasterSeries> rasters, int smallestRaster) {
  std::optional<Run> best;
  std::vector<RasterCount> counts;
  for (std::size_t begin = 0; begin < rasters.size(); ++begin)
    for (std::size_t end = begin + kShortestFitRun; end <= rasters.size(); ++end) {
      // Rasters must be in decreasing order: every longer run would then also end below the limit,
      // so the search from this `begin` stops.
      if (rasters[end - 1].raster < smallestRaster) break;
      const auto run = rasters.subspan(begin, end - begin);
      // Longer runs from here would hold the same empty count, which has no logarithm.
      if (std::any_of(run.begin(), run.end(), [](const RasterSeries& r) { return r.boxes <= 0; })) break;
      counts.clear();
      for (const RasterSeries& r : run) counts.push_back({r.raster, r.boxes});
      const LogLogFit fit = FitLogLog(counts);
      if (!fit.residualDeviation) continue;
      const Run candidate{{begin, end}, *fit.residualDeviation};
      if (!best || Straighter(candidate, *best)) best = candidate;
    }
  return best;
}

}  // namespace

std::vector<int> RangeCandidates(const Region& region) {
  const std::int64_t shorter = std::min<std::int64_t>(static_cast<std::int64_t>(region.x2) - region.x1 + 1,
                                                      static_cast<std::int64_t>(region.y2) - region.y1 + 1);
  std::vector<int> rasters;
  // Doubles while four boxes of the next raster fit the shorter side: a side of 100 gives 16, 8,
  // 4, 2, 1, and one below 8 only 1.
  rasters.push_back(1);
  while (4 * static_cast<std::int64_t>(rasters.back()) * 2 <= shorter) rasters.push_back(rasters.back() * 2);
  std::reverse(rasters.begin(), rasters.end());
  return rasters;
}

FitRange StraightestRun(std::span<const RasterSeries> rasters) {
  if (const std::optional<Run> run = StraightestFrom(rasters, kSmallestRunRaster)) return run->range;
  // The limit on small rasters is dropped only when no run within it could be fitted; failing that
  // too, the whole list is returned.
  if (const std::optional<Run> run = StraightestFrom(rasters, 1)) return run->range;
  return {0, rasters.size()};
}

}  // namespace measure
