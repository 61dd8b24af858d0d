#pragma once

#include <optional>
#include <string>

#include "core/sample_view.h"
#include "count/count_request.h"
#include "measure/box_counter.h"
#include "measure/multifractal_measure.h"
#include "count/feature_survey.h"

// The weights that --measure multifractal spreads over the boxes, and what a spectrum may take.

// The weights of the region's pixels (the region 1-based, inclusive, in the picture's numbering,
// rows from the top) a row at a time, from its top row or, `fromBottom`, from its bottom row (so
// that the grid is laid from the bottom-left corner): for a pixel the mask selects, by its
// physical value, |value|, the value where above 0, or I_QS(mu) - I where above 0 (`sun` given);
// 0 for every other pixel and for an undefined one. The samples, the mask and the sun must outlive
// the rows.
measure::WeightRows WeightRowsOf(const SampleView& samples, const measure::WindowMask& mask,
                                 const measure::Region& region, bool fromBottom, WeightKind weight,
                                 const RelativeScale* sun);

// The pixels of the region that weigh more than 0 (the image's size, none outside the region):
// those whose boxes the spectrum counts as occupied, for the box counts' warnings.
measure::WindowMask WeighedMask(const SampleView& samples, const measure::WindowMask& mask,
                                const measure::Region& region, WeightKind weight, const RelativeScale* sun);

// Why the request's spectrum would take more memory over the region than a count may, or nothing
// (and nothing for the other measures).
std::optional<std::string> SpectrumLimitProblem(const CountRequest& request, const measure::Region& region);
