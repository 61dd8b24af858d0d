#pragma once

#include <string>

#include "count/counted_image.h"

// One image's results as count's text output: a line naming the image, its window, region and
// grid, a table of the rasters, and the fit.
std::string TextTable(const CountedImage& image, const CountLayout& layout);
