#pragma once

#include <cstdint>
#include <string>

#include "measure/box_counter.h"
#include "measure/series_measurement.h"
#include "measure/series_result.h"

// What `korvalumetrika count` found for one image, as its outputs write it.
struct CountedImage {
  std::string name;  // the IMAGE argument as given
  measure::BrightnessWindow window;
  // The region counted, inclusive and 1-based, numbered as the user numbers the source's pixels
  // (a FITS image's rows from the bottom).
  measure::Region region;
  measure::Grid grid = measure::Grid::Cover;
  // Source pixels per counted pixel along each side: 1 when counted at the source's own size.
  int scale = 1;
  // The pixels of the region without a value (off the disk, blank), which never count.
  std::int64_t undefined = 0;
  // With --append: the result file the records went to; empty when none were appended.
  std::string resultFile;
  measure::SeriesMeasurement measurement;
};

// Which columns the outputs of a run hold, the same for every image of it.
struct CountLayout {
  bool origins = false;  // the figures over grid origins
  bool append = false;   // the result file appended to
};
