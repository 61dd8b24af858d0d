#pragma once

#include <optional>
#include <string>

#include "image/sample_plane.h"

// The libvips decoder of the decoder's process (image/vips/vips_decoding.h) run in this one, into
// a plane of its own: the tests' second decoder of PNG files. On failure: nothing, and `error`
// says why.
std::optional<SamplePlane> ReadWithVips(const std::string& path, std::string* error);
