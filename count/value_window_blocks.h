#pragma once

#include <cstdint>

#include "image/plane_statistics.h"
#include "image/sample_row_blocks.h"
#include "measure/box_counter.h"
#include "measure/value_mask.h"
#include "platform/outcome.h"

// What a count takes of a plane read a block of rows at a time (sample_row_blocks.h), one pass
// each, holding no more than a block of its samples: the same values as the functions of a
// plane held whole give.

// The plane's statistics (StatisticsOf).
Outcome<PlaneStatistics> StatisticsOfBlocks(SampleRowBlocks& blocks);

// The pixels whose physical value lies in the window (measure::ValueMask), and at `undefined`
// the pixels of `region` (1-based, rows from the top) that have no value.
Outcome<measure::WindowMask> ValueMaskOfBlocks(SampleRowBlocks& blocks, const measure::ValueWindow& window,
                                               const measure::Region& region, std::int64_t* undefined);
