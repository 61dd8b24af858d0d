#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/box_counter.h"
#include "measure/series_result.h"

namespace measure {

// The grid a series lays: the covering grid, whose boxes start at the region's corner (or at an
// origin before it) and are cut at the region's edges, so that every region pixel lies in exactly
// one box; or the seed grid of the window program's V (SeedGrid), which may leave the region's
// last columns and rows out and reach past it.
enum class Grid { Cover, Seed };

// Where the covering grid is laid: once, at the origin (0, 0); at every origin (dx, dy),
// 0 <= dx, dy < the largest raster; at `count` origins spread over that square (SpreadOrigins);
// or, for each raster R on its own, at the four origins of the shifts 0 and floor(R / 2) in each
// direction, (0, 0), (h, 0), (0, h), (h, h), the fit at origin k taking each raster's origin k.
struct OriginPlan {
  enum class Kind { Single, All, Spread, Half } kind = Kind::Single;
  std::int64_t count = 0;  // for Spread
  friend bool operator==(const OriginPlan&, const OriginPlan&) = default;
};

struct SeriesPlan {
  // Distinct rasters of at least 1, largest first.
  std::vector<int> rasters;
  Grid grid = Grid::Cover;
  // Single for the seed grid.
  OriginPlan origins;
  // Cut for the seed grid.
  Boxes boxes = Boxes::Cut;
  // Fit only the straightest run of the rasters (StraightestRun) rather than all of them.
  bool chooseFitRange = false;
};

// With this many origins or more (or every origin), D over the origins has its 2.5 and 97.5
// percentiles.
inline constexpr std::int64_t kFewestIntervalOrigins = 16;
bool GivesDimensionInterval(const OriginPlan& origins);

// What a plan takes over a region before anything is counted: the memory of its count tables and
// origin lists at their largest, and the number of distinct origin classes at which the fit is
// made (origins that lay the same boxes for every raster are one class).
struct SeriesCost {
  std::uint64_t bytes = 0;
  std::uint64_t originClasses = 0;
};
SeriesCost CostOf(const SeriesPlan& plan, const Region& region);

// The most a series may take; a plan beyond them is refused before anything is counted.
inline constexpr std::uint64_t kSeriesMemoryLimit = std::uint64_t{1} << 30;  // bytes
inline constexpr std::uint64_t kSeriesWorkLimit = std::uint64_t{1} << 30;    // raster counts at origin classes

// Why the plan cannot be counted over the region within those limits ("would need 3.2 GB of
// memory, more than the 1.0 GB a count may take"), or nothing when it can.
std::optional<std::string> LimitProblem(const SeriesPlan& plan, const Region& region);

// Why a count that takes `bytes` of memory is beyond the limit, in the same words, or nothing.
std::optional<std::string> MemoryProblem(std::uint64_t bytes);

// Called between the rasters of a series and between groups of its grid origins, so that a caller
// can stop a long count: it stops it by throwing, and the exception leaves MeasureSeries.
using SeriesCheckpoint = std::function<void()>;

// Counts the occupied boxes of every raster of the plan over the region and fits them (all of
// them, or the range chosen from the counts). With origins, an origin (dx, dy) of the largest
// raster's square places the grid of a raster R at (dx mod R, dy mod R): the grid of R repeats
// every R pixels; the fit at each origin takes the rasters of the range chosen from the smallest
// counts.
SeriesMeasurement MeasureSeries(const WindowMask& mask, const Region& region, const SeriesPlan& plan,
                                const SeriesCheckpoint& checkpoint = {});

}  // namespace measure
