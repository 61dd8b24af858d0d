#pragma once

#include <optional>
#include <span>
#include <vector>

#include "measure/box_counter.h"
#include "measure/series_measurement.h"

// The gliding-box lacunarity of a selection: how gappy it is at each scale. A box of r x r pixels
// is laid at every position that lies wholly inside the region (not only at a grid's), M is the
// number of selected pixels it holds, and Lambda(r) = <M^2> / <M>^2 over the positions: 1 for a
// selection that fills every box alike, larger the more its pixels gather in clumps and gaps.
namespace measure {

struct LacunarityAtRaster {
  int raster = 0;
  // Empty when no box fits in the region or no box holds a selected pixel.
  std::optional<double> lacunarity;
};

struct LacunarityMeasurement {
  // In the order of the rasters given.
  std::vector<LacunarityAtRaster> rasters;
  // The least-squares slope of ln Lambda against ln r over the rasters where Lambda is defined.
  std::optional<double> slope;
};

// Lambda at each raster over the region (1-based, inclusive, inside the mask); the sums of M and
// M^2 are whole numbers, exact, and only their quotient is rounded. The checkpoint is called
// between rasters.
LacunarityMeasurement MeasureLacunarity(const WindowMask& mask, const Region& region, std::span<const int> rasters,
                                        const SeriesCheckpoint& checkpoint = {});

}  // namespace measure
