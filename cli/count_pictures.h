#pragma once

#include <string>

#include "cli/count_options.h"
#include "count/count_image.h"
#include "count/count_source.h"
#include "platform/outcome.h"

// The pictures and masks of what an image's windows selected (--overlay, --mask-out), made
// while the image is held, after its count.
Outcome<void> MakeCountPictures(const CountOptions& options, const std::string& image, const CountSource& source,
                                const MeasuredImage& measured);
