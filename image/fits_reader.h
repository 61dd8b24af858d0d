#pragma once

#include <optional>
#include <string>

#include "image/grey_mapping.h"

// Reads the first HDU of a FITS file that holds an image of two or more axes (the primary HDU,
// or an extension after an empty primary one, tile-compressed images too) with CFITSIO. Of a
// cube only the first plane is read. The plane comes turned so that the file's first row is the
// bottom row. Unsigned 8-bit data come as levels, all other data as values with BSCALE and
// BZERO applied and undefined (BLANK) pixels as NaN. The name is taken literally, never as
// CFITSIO's extended file name syntax. On failure: nothing, and `error` says why.
std::optional<SamplePlane> ReadFits(const std::string& path, std::string* error);
