#pragma once

#include <string>

#include "cli/output_format.h"
#include "measure/series_result.h"

// The results of `korvalumetrika count` as text, CSV or JSON.

struct CountedImage {
  std::string name;  // the IMAGE argument as given
  int windowLow = 0, windowHigh = 255;
  int x1 = 1, y1 = 1, x2 = 1, y2 = 1;  // the region counted, 1-based and inclusive
  measure::SeriesMeasurement measurement;
};

// The CSV header line, with the columns of origins or without.
std::string CsvHeader(bool withOrigins);

// One image's results in the format, ending in a line break: the text table, the CSV rows (one
// per raster, no header), or the JSON object (no separator).
std::string FormatCountedImage(const CountedImage& image, OutputFormat format);
