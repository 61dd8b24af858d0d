#pragma once

#include <string>

#include "image/decoder/plane_sink.h"
#include "platform/outcome.h"

// Decodes a JPEG 2000, TIFF, PNG, JPEG, PGM/PPM or WebP file with libvips, the kind told by the
// file's contents; files of any other kind are refused. Of a file of several pages only the
// first is read. An alpha band is dropped; colour becomes luminance 0.299 R + 0.587 G +
// 0.114 B, rounded half away from zero for 8-bit data, so that 8-bit pictures come as 8-bit
// samples and other colour as 64-bit reals; grey samples keep their type (32-bit unsigned ones
// become 64-bit reals, 8-bit signed ones 16-bit). The samples go where `sink` says, row 0 the
// picture's top. A damaged file is refused, not read in part: libvips fails on the first error
// of its loader, while warnings of a file that decodes whole leave it readable. When memory runs
// out, std::bad_alloc (or the sink's OutOfMemory, where GLib cannot return).
//
// This code runs in the decoder's process (image/decoding/decoder_process.h), whose module
// korva-decode-vips.so holds it; the tests call it too, as a second decoder of PNG files.
Outcome<PlaneFacts> DecodeWithVips(const std::string& path, PlaneSink& sink);
