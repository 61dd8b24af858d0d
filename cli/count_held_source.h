#pragma once

#include "cli/count_source.h"
#include "core/sample_view.h"
#include "image/grey_mapping.h"
#include "measure/box_counter.h"

// Images that a caller holds in memory rather than in a file (a script's arrays), made into what
// count reads from an image file, so that they are counted by the same steps. Row 0 of a view is
// the picture's top row; with `rowsFromBottom` the caller numbers its rows from the bottom, as
// FITS does, and regions are given and shown so.

// The samples mapped to grey levels as an imported file's are (MapToGrey), undefined pixels
// (NaN, the blank value) apart, and kept beside the levels for the windows of values; `header`
// is the FITS header the samples come with (80-character keyrecords; empty for none), which
// gives the source's world coordinates and observation data as a file's header would.
CountSource HeldCountSource(const SampleView& samples, bool rowsFromBottom, const std::string& header,
                            const GreyMapping& mapping);

// A selection of pixels (8-bit samples), counted as given: a sample other than 0 is selected. The
// source's selected pixels are those of the grey window kSelectedWindow.
CountSource HeldSelectionSource(const SampleView& selection, bool rowsFromBottom);

inline constexpr measure::BrightnessWindow kSelectedWindow{255, 255};
