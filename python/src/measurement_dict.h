#pragma once

#include <pybind11/pybind11.h>

#include "count/count_source.h"
#include "count/counted_image.h"

// One image's results as the package's Measurement takes them, made from count's column table so
// that every column of the CSV and every figure of the JSON arrives, in its place and by its name:
// {"rows": [one dict a raster, the CSV's columns in order], "image": {...}, "fit": {...},
//  "over_origins": {...} or None}, the last three keyed as the JSON keys them. A cell the CSV
// leaves empty is None.
pybind11::dict MeasurementDict(const CountedImage& image, const CountLayout& layout);

// The window's selection, kept by the count (CountRequest::keepSelections), as the package unpacks
// it: {"words": the rows' 64-bit words as little-endian bytes, "width", "height", "region": the
// counted region (x1, y1, x2, y2), 1-based with rows from the top of the picture,
// "rows_from_bottom": whether the source numbers its rows from the bottom}.
pybind11::dict SelectionDict(const CountedImage& image, const CountSource& source);
