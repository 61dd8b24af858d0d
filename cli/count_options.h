#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/output_format.h"
#include "image/image_import.h"
#include "measure/box_counter.h"
#include "measure/series_measurement.h"

// The options of `korvalumetrika count`, as read from its command line.

struct CountOptions {
  std::vector<std::string> images;
  measure::BrightnessWindow window;
  // Inclusive corners, 1-based, as the user numbers the source's pixels (a FITS image's rows
  // from the bottom, RegionInImage); empty for the whole image.
  std::optional<measure::Region> region;
  // Rasters distinct, largest first.
  measure::SeriesPlan plan{{8, 4}, measure::Grid::Cover, {}};
  OutputFormat format = OutputFormat::Text;
  bool header = true;
  bool append = false;
  int jobs = 1;
  std::string plotFile;  // empty: no picture
  GreyMapping mapping;
};

inline constexpr int kLargestCountRaster = 32768;

struct CountCommandLine {
  ParseOutcome outcome = ParseOutcome::Run;
  CountOptions options;
  std::string error;
};

// `defaultJobs` is the number of threads when --jobs is not given.
CountCommandLine ReadCountCommandLine(const std::vector<std::string>& arguments, int defaultJobs);

// The text of `korvalumetrika count --help`.
extern const char* const kCountHelp;
