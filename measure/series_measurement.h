#pragma once

#include <cstdint>
#include <vector>

#include "measure/box_counter.h"
#include "measure/series_result.h"

namespace measure {

// Which grid placements a series counts: V's own grid, every origin of the covering grid, or a
// number of origins spread over the square of the largest raster (SpreadOrigins).
enum class OriginPlan { Seed, All, Spread };

struct SeriesPlan {
  // Distinct rasters of at least 1, largest first.
  std::vector<int> rasters;
  OriginPlan origins = OriginPlan::Seed;
  std::int64_t originCount = 0;  // for Spread
};

// Counts the occupied boxes of every raster of the plan over the region and fits them. With
// origins, an origin (dx, dy) of the largest raster's square places the grid of a raster R at
// (dx mod R, dy mod R): the grid of R repeats every R pixels.
SeriesMeasurement MeasureSeries(const WindowMask& mask, const Region& region, const SeriesPlan& plan);

}  // namespace measure
