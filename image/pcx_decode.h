#pragma once

#include "platform/outcome.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/grey_image.h"

// The PCX format as the import reads it: a 128-byte header, the encoded rows, and for 8-bit
// files usually a 256-colour palette at the end.

inline constexpr int kPcxHeaderBytes = 128;
// The palette block at the end of a file: the marker byte 0x0C and 256 RGB entries.
inline constexpr int kPcxPaletteBlockBytes = 769;

// The decoded bytes of one PCX row. Position p of the row (1..1000) is element p - 1.
inline constexpr int kPcxLineBytes = 1000;
using PcxLine = std::array<std::uint8_t, kPcxLineBytes>;

struct PcxLayout {
  bool oneBytePerPixel;  // one plane of 8-bit pixels, the only kind the store can take
  bool runLength;        // encoding 1: rows of runs; encoding 0: rows of bytes as they are
  bool knownEncoding;    // encoding 0 or 1
  int width, height, bytesPerLine;
};

// What the header says. Width and height are Xmax - Xmin + 1 and Ymax - Ymin + 1, formed in
// 16 bits as the file's own fields are; a result below 1 means none.
PcxLayout PcxLayoutOf(std::span<const std::uint8_t, kPcxHeaderBytes> header);

// Whether the file's last kPcxPaletteBlockBytes can be its palette block: only when the image
// data, which ends at `dataEnd` (the offset just after its last byte), leaves them alone. A
// file without a palette whose data happen to put the byte 0x0C 769 bytes before the end has
// no palette.
inline bool PcxPaletteFollows(std::size_t dataEnd, std::size_t fileSize) {
  return dataEnd + kPcxPaletteBlockBytes <= fileSize;
}

// The brightness of each palette index. The identity (index = brightness) unless `block` is a
// palette block (the marker 0x0C, then 256 RGB entries) that says otherwise: then each index
// takes its entry's grey, the common value where r = g = b, otherwise round(0.299 r + 0.587 g
// + 0.114 b). A palette that says nothing is the identity as well: the grey ramp (i, i, i),
// the 6-bit grey ramp of the old VGA tools (each entry i grey at i div 4 or round(63 i / 255)),
// and a palette of one colour (all zeros, as some writers leave it). No block is the identity.
using PcxBrightness = std::array<std::uint8_t, 256>;
PcxBrightness PcxBrightnessOf(std::optional<std::span<const std::uint8_t, kPcxPaletteBlockBytes>> block);

// The brightness of each palette index of the regular file `path`, whose image data end at
// `dataEnd`: PcxBrightnessOf its last kPcxPaletteBlockBytes when PcxPaletteFollows, the
// identity otherwise (also when it cannot be read: the reading of the rows reports that).
PcxBrightness ReadPcxBrightness(const std::string& path, std::size_t dataEnd);

// Decodes one run-length row of `bytesPerLine` pixels from the source's position into the line,
// and leaves the source just after the last byte of the row. A byte of 192 or less is one pixel
// of its value (192 included); a byte b above 192 is a run of b - 192 pixels of the byte that
// follows. A run that would pass the end of the row is cut there and the row ends with it.
// Pixels beyond the line's positions are decoded and dropped; a `bytesPerLine` below 1 reads
// nothing. Elements of the line beyond the row keep what they held. The source is anything
// with ReadByte().
template <typename Source, typename Line>
void DecodePcxLine(Source& file, int bytesPerLine, Line& line) {
  constexpr std::uint8_t kLastLiteral = 192;
  const int capacity = static_cast<int>(line.size());
  int decoded = 0;
  while (decoded < bytesPerLine) {
    const std::uint8_t code = file.ReadByte();
    if (code <= kLastLiteral) {
      if (decoded < capacity) line[decoded] = code;
      ++decoded;
      continue;
    }
    const int runEnd = std::min(decoded + (code - kLastLiteral), bytesPerLine);
    const std::uint8_t value = file.ReadByte();
    if (decoded < capacity) std::fill(line.begin() + decoded, line.begin() + std::min(runEnd, capacity), value);
    decoded = runEnd;
  }
}

// Reads one uncompressed row: `bytesPerLine` bytes, the first of them kept as the line holds.
template <typename Source, typename Line>
void ReadRawPcxLine(Source& file, int bytesPerLine, Line& line) {
  const int capacity = static_cast<int>(line.size());
  for (int k = 0; k < bytesPerLine; ++k) {
    const std::uint8_t value = file.ReadByte();
    if (k < capacity) line[k] = value;
  }
}

// Reads one row as the layout says the rows are stored, by runs or as they are.
template <typename Source, typename Line>
void ReadPcxRow(Source& file, const PcxLayout& layout, Line& line) {
  if (layout.runLength) DecodePcxLine(file, layout.bytesPerLine, line);
  else ReadRawPcxLine(file, layout.bytesPerLine, line);
}

// Decodes a whole PCX file held in memory at its own size, as the window's import decodes it:
// one plane of 8-bit pixels, encoding 0 or 1, the palette rules above, columns beyond the rows'
// bytes 0. Fails, saying why, for another kind of file, no pixels, or a file that ends before
// its last row.
Outcome<GreyImage> DecodePcxFile(std::span<const std::uint8_t> file);
