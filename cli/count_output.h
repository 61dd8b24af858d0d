#pragma once

#include <string>

#include "count/counted_image.h"
#include "cli/output_format.h"

// The results of `korvalumetrika count` as text, CSV or JSON.

// The CSV header line of a run's layout.
std::string CsvHeader(const CountLayout& layout);

// One image's results in the format, ending in a line break: the text table, the CSV rows (one
// per raster, no header), or the JSON object (no separator).
std::string FormatCountedImage(const CountedImage& image, OutputFormat format, const CountLayout& layout);
