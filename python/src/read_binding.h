#pragma once

#include <pybind11/pybind11.h>

// korvalumetrika._core.read_image(path) -> (pixels, header): the image file as the program reads it
// (ReadSourceImage), the pixels a 2-D numpy array with the picture's top row first (a FITS image's
// last row, so that its first row is at the bottom as everywhere in the program), the header the
// FITS cards as one text (empty for other formats). The pixels are the source's own samples at
// their own type, handed over without a copy, when they are their physical values; samples under
// a scale, an offset or a blank value come as their physical values in float64, NaN where
// undefined. Raises OSError when the file cannot be read.
void DefineReadImage(pybind11::module_& module);
