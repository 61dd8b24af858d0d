#pragma once

#include <optional>
#include <string>

#include "image/grey_mapping.h"

// Reads a JPEG 2000, TIFF, PNG, JPEG, PGM/PPM or WebP file with libvips, the kind told by the
// file's contents; files of any other kind are refused. Of a file of several pages only the
// first is read. An alpha band is dropped; colour becomes luminance 0.299 R + 0.587 G +
// 0.114 B, rounded half away from zero for 8-bit data, so that 8-bit pictures come as levels
// and all others as values. A damaged file is refused, not read in part. On failure: nothing,
// and `error` says why.
std::optional<SamplePlane> ReadWithVips(const std::string& path, std::string* error);
