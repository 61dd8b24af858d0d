#pragma once

#include <string>

#include "count/count_source.h"
#include "core/sample_view.h"
#include "measure/value_mask.h"

// Images that a caller holds in memory rather than in a file (a script's arrays), made into what
// count reads from an image file, so that they are counted by the same steps. Row 0 of the view
// is the picture's top row; with `rowsFromBottom` the caller numbers its rows from the bottom, as
// FITS does, and regions are given and shown so. `header` is the FITS header the samples come
// with (80-character keyrecords; empty for none), which gives the source's world coordinates and
// observation data as a file's header would. Only its checked cards are read (fits_cards.h): a
// header that the check refuses gives none, and a caller that must refuse it checks it first.
//
// Every window reads the samples where they lie, a grey window too (mapping them a few rows at a
// time as an imported file's are mapped): no copy of them is made, and they must outlive the
// source.
CountSource HeldCountSource(const SampleView& samples, bool rowsFromBottom, const std::string& header);

// The window that counts a selection of pixels as given, held as 8-bit samples: a sample other
// than 0 is selected.
inline const measure::ValueWindow kSelectedSamples{1, std::nullopt, false};
