#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Makes PCX files for tests: well-formed ones as an encoder writes them, and the pieces to
// craft unusual ones byte by byte.

// Rows of pixel bytes, top row first; all rows of one picture have the same length.
using PixelRows = std::vector<std::vector<std::uint8_t>>;

struct PcxHeaderFields {
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int bytesPerLine = 1;
  int bitsPerPixel = 8;
  int planes = 1;
};

// The 128-byte header: manufacturer 10, version 5, run-length encoding, the given fields, and
// zeros elsewhere.
std::string PcxHeader(const PcxHeaderFields& fields);

// The header of a picture of width x height pixels whose rows are width bytes long.
PcxHeaderFields PcxFieldsFor(int width, int height);

// One row encoded as encoders write it: runs of up to 63 equal bytes as a count byte
// (192 + length) and the value, every value of 192 or more as such a run, the rest literally.
std::string EncodePcxRow(const std::vector<std::uint8_t>& row);

// The 256 RGB entries of a palette.
using PcxPaletteEntries = std::vector<std::array<std::uint8_t, 3>>;

// The grey ramp: entry k is (k, k, k), the palette of files whose index is the brightness.
PcxPaletteEntries GreyRampEntries();

// The 256-colour palette that ends an 8-bit file: the byte 12, then 256 RGB entries (the grey
// ramp unless others are given).
std::string PcxPalette(const PcxPaletteEntries& entries = GreyRampEntries());

// A whole file: the header for the rows, the encoded rows and the palette.
std::string PcxFile(const PixelRows& rows, const PcxPaletteEntries& entries = GreyRampEntries());

// A width x height picture with both long runs and busy stretches, and values across 0..255.
PixelRows TestPicture(int width, int height);
