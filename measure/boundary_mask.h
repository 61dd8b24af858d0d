#pragma once

#include "measure/box_counter.h"

namespace measure {

// The outline of a selection: the selected pixels with at least one of their four neighbours
// (left, right, above, below) not selected or outside the image. An undefined pixel is never
// selected, so a selected pixel beside one lies on the outline too. The result is counted as
// any other mask; a spot's outline has a dimension of its own, below that of its area.
WindowMask BoundaryMask(const WindowMask& selection);

}  // namespace measure
