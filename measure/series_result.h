#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "measure/log_log_fit.h"
#include "measure/sample_summary.h"

namespace measure {

// What a series of rasters measured on one image.

// One raster: its count, and with origins the spread of the counts over them. With origins the
// count is the smallest over them (the smallest cover).
struct RasterSeries {
  int raster = 0;
  std::int64_t boxes = 0;
  std::optional<SampleSummary> overOrigins;
};

struct SeriesMeasurement {
  // Largest raster first.
  std::vector<RasterSeries> rasters;
  // The dimension of rasters[k] and rasters[k + 1], as V computes it from their counts.
  std::vector<std::optional<double>> pairDimensions;
  // The rasters of the fit, rasters[fitBegin] .. rasters[fitEnd - 1]: all of them, unless the
  // range was chosen from the data.
  std::size_t fitBegin = 0, fitEnd = 0;
  // The fit of the counts of those rasters (with origins: of the smallest counts).
  LogLogFit fit;
  // The number of grid origins counted; 0 for the seed grid alone.
  std::int64_t origins = 0;
  // D of the fit at each origin, over the origins where it is defined.
  SampleSummary dimensionOverOrigins;
  // Its 2.5 and 97.5 percentiles, with enough origins (GivesDimensionInterval).
  std::optional<double> dimensionLow, dimensionHigh;

  std::span<const RasterSeries> FittedRasters() const {
    return std::span(rasters).subspan(fitBegin, fitEnd - fitBegin);
  }
};

}  // namespace measure
