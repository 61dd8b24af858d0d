#pragma once

#include <cstdint>
#include <functional>

#include "count/selected_values.h"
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

// The mask of the plane made of the masks that `select` gives of its blocks (each as wide as
// the plane and as high as the block); with `countUndefined`, the pixels of `region` (1-based,
// rows from the top) that have no value are counted at `undefined`; with `gather`, the values of
// the selected pixels are given to it block by block.
Outcome<measure::WindowMask> MaskOfBlocks(SampleRowBlocks& blocks,
                                          const std::function<measure::WindowMask(const SampleView& rows)>& select,
                                          const measure::Region& region, bool countUndefined, std::int64_t* undefined,
                                          SelectedValueGatherer* gather = nullptr);

// The pixels whose physical value lies in the window (measure::ValueMask), and at `undefined`
// the pixels of `region` that have no value; with `gather`, their values as MaskOfBlocks says.
Outcome<measure::WindowMask> ValueMaskOfBlocks(SampleRowBlocks& blocks, const measure::ValueWindow& window,
                                               const measure::Region& region, std::int64_t* undefined,
                                               SelectedValueGatherer* gather = nullptr);
