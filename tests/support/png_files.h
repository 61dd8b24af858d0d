#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG files for the tests of the PNG reader, encoded by libpng's writer from samples given
// here, and the chunk structure of an encoded file, to damage it in chosen places.

// A picture as a PNG holds it: `samples` has `channels` values a pixel of `bitDepth` bits each
// (the palette index for a palette picture), row-major; `palette` three bytes a colour.
struct PngPicture {
  int width = 0, height = 0;
  int colourType = 0;  // libpng's PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<int> samples;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> paletteAlpha;  // the tRNS of a palette: one alpha an entry, or none
  std::vector<int> transparent;            // the tRNS of grey or RGB: the transparent sample(s), or none
};

// The number of values a pixel of the colour type has.
int ChannelsOf(int colourType);

// A picture of the colour type, depth and size whose samples are spread over the depth's whole
// range after `seed`, with a palette of as many colours as the depth allows. With
// `transparency`, a tRNS chunk: alpha for the first half of the palette, or the first pixel's
// sample(s) as the transparent grey or colour.
PngPicture VariedPngPicture(int colourType, int bitDepth, bool interlaced, bool transparency, int width, int height,
                            std::uint32_t seed);

// The PNG file of the picture, its rows compressed into IDAT chunks of at most `idatBytes`.
std::vector<std::uint8_t> EncodePng(const PngPicture& picture, std::size_t idatBytes = 8192);

// A chunk of an encoded PNG: where its length field starts and how many data bytes follow its
// type.
struct PngChunk {
  std::size_t start = 0;
  std::uint32_t length = 0;
  std::string type;
  std::size_t DataStart() const { return start + 8; }
  std::size_t CrcStart() const { return DataStart() + length; }
  std::size_t End() const { return CrcStart() + 4; }
};

// The chunks after the signature, as far as their lengths stay inside the file.
std::vector<PngChunk> PngChunks(const std::vector<std::uint8_t>& png);

// Writes the CRC that the chunk's type and data call for.
void FixChunkCrc(std::vector<std::uint8_t>& png, const PngChunk& chunk);

// The file with a chunk of the type and data inserted at byte `at` (a chunk boundary).
std::vector<std::uint8_t> WithChunk(const std::vector<std::uint8_t>& png, std::size_t at, const std::string& type,
                                    const std::vector<std::uint8_t>& data);
