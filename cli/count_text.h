#pragma once

#include <string>

#include "count/counted_image.h"

// One image's results as count's text output: a line naming the image, its window, region and
// grid, a table of the rasters, and the fit.
std::string TextTable(const CountedImage& image, const CountLayout& layout);

// The same for --measure multifractal: a row per moment q with tau, D_q, alpha and f(alpha), and
// with origins D_q's spread over them.
std::string SpectrumTextTable(const CountedImage& image, const CountLayout& layout);

// The same for --measure lacunarity: a row per raster with Lambda, and the slope of ln Lambda.
std::string LacunarityTextTable(const CountedImage& image);
