#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/output_format.h"
#include "cli/count_window.h"
#include "image/image_import.h"
#include "image/solar_coordinates.h"
#include "measure/box_counter.h"
#include "measure/series_measurement.h"

// The options of `korvalumetrika count`, as read from its command line.

// The solar disk as --disk gives it: its centre in the numbering of --region and its radius in
// pixels.
struct DiskArgument {
  double x = 0, y = 0, radius = 0;
};

// A region given as the helioprojective corners (x1, y1) and (x2, y2) in arcsec.
struct ArcsecRegion {
  Helioprojective corner1, corner2;
};

struct CountOptions {
  std::vector<std::string> images;
  // Each window its own set of rows, in this order; never empty (the whole grey range by default).
  std::vector<CountWindow> windows{measure::BrightnessWindow{}};
  // Inclusive corners, 1-based, as the user numbers the source's pixels (a FITS image's rows
  // from the bottom, RegionInImage); empty for the whole image, or when `arcsecRegion` gives it.
  std::optional<measure::Region> region;
  std::optional<ArcsecRegion> arcsecRegion;
  CountedPixels counted = CountedPixels::Area;
  // For relative windows where the header gives no disk.
  std::optional<DiskArgument> disk;
  // The largest angle from disk centre, in degrees, that the region's centre may lie at.
  std::optional<double> maxAngle;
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
