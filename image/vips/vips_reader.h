#pragma once

#include <optional>
#include <string>

#include "image/sample_plane.h"

// Reads a JPEG 2000, TIFF, PNG, JPEG, PGM/PPM or WebP file with libvips, the kind told by the
// file's contents; files of any other kind are refused. Of a file of several pages only the
// first is read. An alpha band is dropped; colour becomes luminance 0.299 R + 0.587 G +
// 0.114 B, rounded half away from zero for 8-bit data, so that 8-bit pictures come as 8-bit
// samples and other colour as 64-bit reals; grey samples keep their type (32-bit unsigned ones
// become 64-bit reals, 8-bit signed ones 16-bit). A damaged file is refused, not read in part. On failure: nothing,
// and `error` says why.
std::optional<SamplePlane> ReadWithVips(const std::string& path, std::string* error);
