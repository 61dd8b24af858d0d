#pragma once

#include <string>

#include "cli/count_options.h"
#include "cli/count_result.h"
#include "cli/count_source.h"

// The measurement of one image of `korvalumetrika count`: the pixels of the region in the
// window, counted over the rasters of the plan and fitted. `region` is in the grey image's
// numbering (RegionInImage); the result shows it in the source's.
CountedImage MeasureCountSource(const std::string& argument, const CountSource& source, const measure::Region& region,
                                const CountOptions& options);
