#pragma once

#include <string>

#include "count/counted_image.h"

// The warnings of a measured image in one line, as the command line writes them on standard error
// and the Python module raises them: "sun.fits, relative ..0.65: few_pixels (7 selected pixels,
// fewer than 50); flat (rasters 4 and 2 both have 7 occupied boxes)". Empty without warnings.
std::string WarningLine(const CountedImage& image);
