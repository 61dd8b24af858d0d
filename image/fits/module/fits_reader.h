#pragma once

#include <optional>
#include <string>

#include "image/fits/fits_file.h"
#include "image/sample_plane.h"
#include "platform/outcome.h"

// Reads the HDU chosen (fits_file.h; without a choice, the first HDU of a FITS file that holds an
// image of two or more axes: the primary HDU, or an extension after an empty primary one,
// tile-compressed images too) with CFITSIO. Of a
// cube only the first plane is read. The plane comes turned so that the file's first row is the
// bottom row, with the HDU's header cards.
//
// The samples keep the file's type where they can: BSCALE and BZERO that turn the stored
// integers into wider integers are folded in (BITPIX 16 with BZERO 32768 gives U16, BITPIX 8
// with BZERO -128 gives I16), other scaling is kept as the plane's scale and zero with the
// stored integers and their BLANK value. 32-bit unsigned and 64-bit integers come as 64-bit
// reals, their BLANK pixels as NaN. The undefined pixels of a tile-compressed image (its
// ZBLANK or BLANK, the NaN of a quantized real image) come as NaN or the blank value; the NaN
// and infinities of a plain real image stay as they are. The name is taken literally, never as
// CFITSIO's extended file name syntax. A failure says why.
Outcome<SamplePlane> ReadFits(const std::string& path, const FitsHduChoice& choice);
