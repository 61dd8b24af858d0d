#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/output_format.h"
#include "image/image_import.h"

// The options of `korvalumetrika count`, as read from its command line.

// Which grid placements are counted: V's own grid, every origin of the covering grid, or a
// given number of origins spread over the square of the largest raster.
enum class OriginMode { Seed, All, Spread };

struct CountOptions {
  std::vector<std::string> images;
  int windowLow = 0, windowHigh = 255;
  // Inclusive, 1-based corners X1, Y1, X2, Y2; empty for the whole image.
  std::optional<std::vector<int>> region;
  // Distinct, largest first.
  std::vector<int> rasters = {8, 4};
  OriginMode origins = OriginMode::Seed;
  std::int64_t originCount = 0;  // for Spread
  OutputFormat format = OutputFormat::Text;
  bool header = true;
  bool append = false;
  int jobs = 1;
  std::string plotFile;  // empty: no picture
  GreyMapping mapping;
};

inline constexpr int kLargestRaster = 32768;

struct CountCommandLine {
  ParseOutcome outcome = ParseOutcome::Run;
  CountOptions options;
  std::string error;
};

// `defaultJobs` is the number of threads when --jobs is not given.
CountCommandLine ReadCountCommandLine(const std::vector<std::string>& arguments, int defaultJobs);

// The text of `korvalumetrika count --help`.
extern const char* const kCountHelp;
