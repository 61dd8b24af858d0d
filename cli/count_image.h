#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/count_options.h"
#include "cli/count_result.h"
#include "cli/count_source.h"

// One image of `korvalumetrika count`: found and read, counted, its records appended and its
// results formatted. Safe to run on several threads at once: it touches no program state.

struct ImageOutcome {
  // One for each window that was measured, in the order of the options' windows.
  std::vector<CountedImage> counted;
  std::string output;  // formatted, when counted
  std::string error;   // why the image (or one of its windows) failed, when it did
  // kExitDone; kExitFailed when the image failed; kExitBadUsage when the request was refused
  // for this image before it was counted (it would not fit the limits of a count).
  int exitCode = kExitDone;
};

// A failure of the image (not found, unreadable, a region beyond it or a region centre beyond
// --max-angle, a failed append, memory) comes back in `error`, never as an exception; a window
// that fails leaves the others counted.
ImageOutcome CountImageFile(const CountOptions& options, const std::string& argument);

// The steps of CountImageFile after the image is read, for an image read already or held in
// memory (a script's array): its region, the limits, the count, the appends and the format. The
// checkpoint is MeasureSeries'; running out of memory throws std::bad_alloc.
ImageOutcome CountReadImage(const CountOptions& options, const std::string& argument, const CountSource& source,
                            const measure::SeriesCheckpoint& checkpoint = {});

// Whether a window of the options reads the source's own samples, which must then be kept
// (ReadCountSource's keepSamples).
bool ReadsAnySamples(const CountOptions& options);

// The columns of the run's outputs.
CountLayout LayoutOf(const CountOptions& options);
