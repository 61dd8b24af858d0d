#pragma once

#include <cstdint>

#include "measure/box_counter.h"
#include "measure/series_measurement.h"

// The facts of a selection that the fit's warnings weigh (measure/fit_warnings.h) besides its
// counts.
namespace measure {

// The pixels of the mask inside the region.
std::int64_t SelectedPixels(const WindowMask& mask, const Region& region);

// Whether a pixel of the mask lies in a box of `raster` that the region's edge cuts, at any
// origin at which the plan lays that raster's grid: the covering grid's boxes that start before
// the region's first column or row (an origin shifted from the corner) or end past its last;
// for the seed grid, its last box column or row when the boxes do not end at the region's edge
// (they reach past it, or leave its last pixels out, which then count as cut).
bool SelectionInCutBoxes(const WindowMask& mask, const Region& region, const SeriesPlan& plan, int raster);

}  // namespace measure
