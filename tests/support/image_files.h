#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Test support for the image import: pictures of known samples written as files, and the
// encoders of other projects (astropy, ImageMagick, openjpeg) that turn them into the formats
// the import reads.

// A picture of real-valued samples, row 0 at the top, as the test means it to be seen.
struct SamplePicture {
  int width = 0, height = 0;
  std::vector<double> samples;  // row-major
  double At(int x, int y) const { return samples[static_cast<std::size_t>(y) * width + x]; }
};

// A picture whose samples `value(x, y)` gives.
template <typename Value>
SamplePicture MakePicture(int width, int height, Value value) {
  SamplePicture picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.samples.push_back(value(x, y));
  return picture;
}

// Runs a shell command quietly; true when it succeeds.
bool CommandSucceeds(const std::string& command);

// A Python interpreter that has numpy and astropy (Debian's python3-astropy), if any.
std::optional<std::string> PythonWithAstropy();

// Writes the samples as a binary PGM (one band) of maxval 255 or 65535; values are clamped.
void WritePgm(const std::string& name, const SamplePicture& picture, int maxval);
// Writes a binary 8-bit PPM whose pixel i has the colour rgb[3i], rgb[3i + 1], rgb[3i + 2].
void WritePpm(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgb);
// Writes the samples as little-endian 64-bit reals, row 0 first, for a Python script to read.
void WriteRawSamples(const std::string& name, const SamplePicture& picture);

// The samples of a binary PGM (P5) or the luminance-free bands of a PPM (P6), as written by
// another decoder: `bands` values a pixel.
struct Netpbm {
  int width = 0, height = 0, bands = 0;
  std::vector<int> samples;
};
std::optional<Netpbm> ReadNetpbm(const std::string& name);
