#pragma once

#include "core/sample_view.h"

namespace measure {

// The number of pixels a row of physical values is read in at a time: one mask word.
inline constexpr int kValuesPerWord = 64;

// Writes the physical values (zero + scale * stored, in double precision) of the `count`
// pixels of row `row` from column `firstColumn` on to values[0 .. count - 1], NaN for an
// undefined pixel. The view may have any sample type, strides and byte order; the columns lie
// inside the view.
void ReadPhysicalValues(const SampleView& view, int row, int firstColumn, int count, double* values);

}  // namespace measure
