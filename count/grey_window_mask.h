#pragma once

#include <cstdint>

#include "image/grey_mapping.h"
#include "image/sample_row_blocks.h"
#include "measure/box_counter.h"
#include "platform/outcome.h"

// The pixels whose grey level lies in a brightness window, the levels mapped from the samples a
// few rows at a time and packed into the mask as they come: the grey picture itself is never
// held, only a block of its rows.

struct GreyWindowSelection {
  measure::WindowMask mask;
  std::int64_t undefined = 0;  // the region's pixels that are undefined, which the mask never holds
};

// The mask of the plane `levels` maps (width x height pixels, row 0 at the top) for the window.
// Where the plane has undefined pixels (level 0 alone), they are left out of the mask whatever
// the window, and those of `region` (1-based, in the same numbering) are counted.
GreyWindowSelection GreyWindowMask(const PlaneLevels& levels, int width, int height,
                                   const measure::BrightnessWindow& window, const measure::Region& region);

// The same mask of the plane that `blocks` reads a block of rows at a time, in one pass over it;
// `levels` maps samples of the plane's form (PlaneLevels::MapRowOf). A plane that cannot be read
// through fails with the reason.
Outcome<GreyWindowSelection> GreyWindowMaskOfBlocks(SampleRowBlocks& blocks, const PlaneLevels& levels,
                                                    const measure::BrightnessWindow& window, const measure::Region& region);
