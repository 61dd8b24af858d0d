#pragma once

#include <optional>
#include <string>

#include "cli/count_options.h"
#include "cli/count_result.h"

// One image of `korvalumetrika count`: found and read, counted, its records appended and its
// results formatted. Safe to run on several threads at once: it touches no program state.

struct ImageOutcome {
  std::optional<CountedImage> counted;
  std::string output;  // formatted, when counted
  std::string error;   // why the image failed, when it did
  // kExitDone; kExitFailed when the image failed; kExitBadUsage when the request was refused
  // for this image before it was counted (it would not fit the limits of a count).
  int exitCode = kExitDone;
};

// A failure of the image (not found, unreadable, a region beyond it, a failed append, memory)
// comes back in `error`, never as an exception.
ImageOutcome CountImageFile(const CountOptions& options, const std::string& argument);

// The columns of the run's outputs.
CountLayout LayoutOf(const CountOptions& options);
