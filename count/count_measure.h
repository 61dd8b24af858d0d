#pragma once

#include <optional>
#include <string>
#include <vector>

#include "count/count_request.h"
#include "count/counted_image.h"
#include "count/count_source.h"
#include "platform/outcome.h"

// The measurement of one image of `korvalumetrika count`: for each window of the options, the
// pixels of the region it selects (or their outline), counted over the rasters of the plan (the
// options' plan with its rasters for this region) and fitted, with the fit's warnings and, with
// --vary, D with the window's bounds moved. `region` is in the picture's numbering, rows from the top (RegionInImage); the results
// show it in the source's. A window that cannot be measured on this image (a relative window
// without a disk, or with too little of it in the image) gives its reason in its place.
std::vector<Outcome<CountedImage>> MeasureCountSource(const std::string& argument, const CountSource& source,
                                                      const measure::Region& region, const CountRequest& options,
                                                      const measure::SeriesPlan& plan,
                                                      const measure::SeriesCheckpoint& checkpoint = {});

// What the source's header says of the observation and of the region (in the source's
// numbering); the raster sizes are left to the measurement.
ObservationData ObservationOf(const SolarCoordinates& coordinates, const measure::Region& sourceRegion);

// The centroid, in the source's numbering, of the pixels the request's first window selects
// inside `region` (in the picture's numbering, rows from the top); empty when it selects none
// there or cannot be measured on this image.
std::optional<FitsPixel> FirstWindowCentroid(const CountSource& source, const measure::Region& region,
                                             const CountRequest& request);
