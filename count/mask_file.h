#pragma once

#include <string>
#include <vector>

#include "count/count_request.h"
#include "count/count_source.h"
#include "count/counted_image.h"
#include "platform/outcome.h"

// The selection mask of an image (selection_mask.h) as a file beside the source's own: a FITS
// image of unsigned bytes for a source with a FITS header, which copies the header's world
// coordinates, its observation's dates and observer, so that ds9 and sunpy lay it over the frame
// pixel for pixel, and records how it was made (the source, each window's kind and bounds, what
// was counted, the region, min-mu, the program's version); a grey PNG of the same bytes for a
// source without a header. Written as every picture is: to a temporary file renamed over `path`.

// The file name for the source's format: a name ending in .fits, .fit or .fts (any case) gets
// .png for a source without a header, a name ending in .png gets .fits for one with a header.
std::string MaskFileName(const std::string& path, const CountSource& source);

// Writes the mask of the windows (measured with CountRequest::keepSelections, at most
// kMostMaskWindows) to MaskFileName(path); answers the name written.
Outcome<std::string> WriteSelectionMask(const std::string& path, const CountSource& source,
                                        const std::vector<CountedImage>& windows, const CountRequest& request);
