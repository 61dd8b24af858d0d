#pragma once

#include <string>

#include "image/sample_plane.h"
#include "platform/outcome.h"

// The libvips decoder of the decoder's process (image/vips/vips_decoding.h) run in this one, into
// a plane of its own: the tests' second decoder of PNG files. A failure says why.
Outcome<SamplePlane> ReadWithVips(const std::string& path);
