#pragma once

#include <cstdint>

#include "image/fits/fits_file.h"
#include "platform/outcome.h"

// A gzip-compressed FITS file is inflated in the process against its own headers: each header
// is inflated first and checked (fits_cards.h, fits_hdu.h), and the data unit it declares is
// judged against the import's limits (image_limits.h) before a byte of it is inflated: up to
// the HDU the reader is to take a data unit beyond them is refused, after it the inflation stops
// there. So a small stream that would inflate to gigabytes is refused as soon as its header
// shows it, in the time and memory of that header. A header that breaks the standard ends the
// inflation where it stands, for the reader of the inflated bytes to refuse with its reason.

// The most data the inflated HDUs may hold in all: a plane of the largest picture in 64-bit values.
inline constexpr std::int64_t kLargestInflatedFitsData = std::int64_t{8} << 27;

// Inflates the gzip stream read from `source` into `target`, an empty file open for writing,
// as far as the reader needs for the HDU `choice` picks.
Outcome<void> InflateFitsFile(int source, int target, const FitsHduChoice& choice);
