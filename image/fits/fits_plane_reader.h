#pragma once

#include <string>

#include "image/fits/fits_file.h"
#include "image/sample_plane.h"
#include "platform/outcome.h"

// The first plane of a plain (not tile-compressed) FITS image, read in the process from its
// data unit, rows in blocks into their places from the bottom of the plane up, so that the
// file's first row is the bottom row. No foreign library reads a byte of it.
//
// The samples keep the file's type as CFITSIO gives them: BSCALE and BZERO that turn the stored
// integers into wider integers are folded in (BITPIX 16 with BZERO 32768 gives U16, BITPIX 8
// with BZERO -128 gives I16), other scaling of 8-, 16- and 32-bit integers is kept as the plane's
// scale and zero with the stored integers and their BLANK value; 32-bit unsigned and 64-bit
// integers come as 64-bit reals, their BLANK pixels as NaN; reals keep their NaN and
// infinities. BSCALE or BZERO that is no number, a BSCALE of 0, and scaling that takes the
// stored integers beyond the range of a 64-bit real refuse the file.
Outcome<SamplePlane> ReadFitsPlane(int fd, const ChosenFitsHdu& chosen);

