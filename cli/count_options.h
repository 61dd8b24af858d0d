#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/output_format.h"
#include "count/count_request.h"

// The options of `korvalumetrika count`, as read from its command line: the request of the
// count, and how its results are put out.

struct CountOptions {
  CountRequest request;
  OutputFormat format = OutputFormat::Text;
  bool header = true;
  int jobs = 1;
  std::string plotFile;  // empty: no picture
  // The warnings of each image on standard error even when it is no terminal.
  bool verbose = false;
  // The pictures of what each image's windows selected (picture_paths.h patterns; empty: none).
  std::string overlayFile;
  std::optional<int> overlayScale;  // frame pixels per picture pixel; by default from the size
  std::optional<int> overlayGrid;   // the raster whose occupied boxes are outlined
  std::string maskFile;
};

struct CountCommandLine {
  ParseOutcome outcome = ParseOutcome::Run;
  CountOptions options;
  std::string error;
};

// `defaultJobs` is the number of threads when --jobs is not given.
CountCommandLine ReadCountCommandLine(const std::vector<std::string>& arguments, int defaultJobs);

// The text of `korvalumetrika count --help`.
extern const char* const kCountHelp;
