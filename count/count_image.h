#pragma once

#include <functional>
#include <string>
#include <vector>

#include "count/count_request.h"
#include "count/count_source.h"
#include "count/counted_image.h"
#include "platform/outcome.h"

// One image of a count: found and read, counted, its records appended. Safe to run on several
// threads at once: it touches no program state. Nothing is formatted here; the front ends put
// the values out.

// The windows of one image as measured, in the order of the request's windows.
struct MeasuredImage {
  std::vector<CountedImage> counted;
  // The first failure of a window or of its append, "ARGUMENT: why"; empty when there was none.
  // A window that fails leaves the others counted.
  std::string failure;
  // What the reader left unread, "ARGUMENT: note" (the other images of a FITS file, a cube's
  // other planes, header cards left out), for a note on standard error.
  std::vector<std::string> notes;
};

// A failure of the image (not found, unreadable, a region beyond it or a region centre beyond
// --max-angle, memory) fails the outcome, "ARGUMENT: why", never as an exception; a request that
// would not fit the limits of a count on this image is refused (exit code 2).
// `use`, when given, runs after the count while the image is still held (the pictures and masks of
// what was counted); its failure is reported as a window's.
using SourceUse = std::function<Outcome<void>(const CountSource& source, const MeasuredImage& measured)>;
Outcome<MeasuredImage> CountImageFile(const CountRequest& request, const std::string& argument,
                                      const SourceUse& use = {});

// CountImageFile of an image located already: `located` is LocateImage's answer for `argument`.
Outcome<MeasuredImage> CountLocatedImageFile(const CountRequest& request, const std::string& argument,
                                             const Outcome<std::string>& located, const SourceUse& use = {});

// The steps of CountImageFile after the image is read, for an image read already or held in
// memory (a script's array): its region, the limits, the count and the appends. The checkpoint
// is MeasureSeries'; running out of memory throws std::bad_alloc.
Outcome<MeasuredImage> CountReadImage(const CountRequest& request, const std::string& argument,
                                      const CountSource& source, const measure::SeriesCheckpoint& checkpoint = {});

// Whether the request needs no more of an image than a bit mask for each window, so that a plain
// FITS image is read a block of rows at a time for each window rather than held whole (a memory
// that does not grow with the frame beyond the masks): grey windows under a mapping that needs
// no percentiles, value windows; counted as occupancy or lacunarity; no features, and no `use`
// of the image after the count (pictures, masks). The rows are the same either way.
bool CountsInBlocks(const CountRequest& request, bool imageUsedAfter);

// The columns of the request's outputs.
CountLayout LayoutOf(const CountRequest& request);
