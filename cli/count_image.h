#pragma once

#include <optional>
#include <string>

#include "cli/count_options.h"
#include "cli/count_output.h"

// One image of `korvalumetrika count`: found, read, counted, its records appended and its
// results formatted. Safe to run on several threads at once: it touches no program state.

struct ImageOutcome {
  std::optional<CountedImage> counted;
  std::string output;  // formatted, when counted
  std::string error;   // why the image failed, when it did
};

// A failure of the image (not found, unreadable, a region beyond it, a failed append, memory)
// comes back in `error`, never as an exception.
ImageOutcome CountImageFile(const CountOptions& options, const std::string& argument);
