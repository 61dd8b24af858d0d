#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/sample_plane.h"
#include "platform/outcome.h"

// True when the bytes start with the PNG signature: a PNG is told by its contents, whatever
// its name says.
bool StartsAsPng(const std::uint8_t* bytes, std::size_t size);

// Reads a PNG file with libpng into the plane the libvips decoder (image/vips/vips_decoding.h) gives
// for it, so that a PNG is read without loading libvips: grey of 1, 2 or 4 bits scaled to
// 0..255, palettes as their colours, an alpha band or a tRNS transparency dropped, Adam7
// interlacing undone. Grey comes as 8- or 16-bit samples; colour as its luminance
// 0.299 R + 0.587 G + 0.114 B, rounded half away from zero to 8-bit samples for 8-bit data
// (and every palette), as 64-bit reals for 16-bit data. A damaged file (cut short, a critical
// chunk of a wrong CRC, broken compressed rows) is refused, not read in part; so is a picture
// larger than the import takes (image/image_limits.h) or larger than its file could hold,
// before anything of its size is allocated. Safe to call from several threads at once. A
// failure says why.
Outcome<SamplePlane> ReadPng(const std::string& path);
