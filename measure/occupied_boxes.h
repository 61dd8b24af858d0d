#pragma once

#include <vector>

#include "measure/box_counter.h"
#include "measure/series_measurement.h"

namespace measure {

// The boxes of a raster's grid over the region that hold a pixel of the mask, each as the
// rectangle of image pixels it covers (1-based, inclusive), row by row from the top-left: the
// covering grid at the origin (0, 0), its boxes cut to the region, or the seed grid, its boxes as
// laid and cut to the image. They are the boxes CountCoveringBoxes and CountSeedBoxes count.
std::vector<Region> OccupiedBoxes(const WindowMask& mask, const Region& region, int raster, Grid grid);

}  // namespace measure
