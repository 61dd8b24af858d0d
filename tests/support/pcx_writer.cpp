/*
 * Builds PCX files in memory as byte strings. PcxFile takes the width from the first row, then
 * joins the header, the run-length encoded rows and the palette, so rows of unequal length would
 * contradict the header.
 */
#include "tests/support/pcx_writer.h"

#include <algorithm>
#include <cstddef>

namespace {

// Stores the low byte first: 319 (0x013F) becomes 3F 01.
void PutInt16(std::string& bytes, std::size_t offset, int value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string PcxHeader(const PcxHeaderFields& fields) {
  std::string header(128, '\0');
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = static_cast<char>(fields.bitsPerPixel);
  PutInt16(header, 4, fields.xmin);
  PutInt16(header, 6, fields.ymin);
  PutInt16(header, 8, fields.xmax);
  PutInt16(header, 10, fields.ymax);
  PutInt16(header, 12, 72);
  PutInt16(header, 14, 72);
  header[65] = static_cast<char>(fields.planes);
  PutInt16(header, 66, fields.bytesPerLine);
  PutInt16(header, 68, 1);
  return header;
}

// The corners are inclusive: a 320 x 200 picture has xmax 319 and ymax 199.
PcxHeaderFields PcxFieldsFor(int width, int height) {
  return {.xmax = width - 1, .ymax = height - 1, .bytesPerLine = width};
}

std::string EncodePcxRow(const std::vector<std::uint8_t>& row) {
  std::string encoded;
  for (std::size_t start = 0; start < row.size();) {
    // A run stops at 63 bytes because the count has six bits. Seventy bytes of 5 become 255, 5 (63
    // of them) and 199, 5 (the other 7).
    std::size_t end = start + 1;
    while (end < row.size() && end - start < 63 && row[end] == row[start]) ++end;
    const std::size_t length = end - start;
    // A lone 200 is written as 193, 200, since a decoder would take a bare 200 for a count byte.
    if (length > 1 || row[start] >= 192) encoded += static_cast<char>(192 + length);
    encoded += static_cast<char>(row[start]);
    start = end;
  }
  return encoded;
}

PcxPaletteEntries GreyRampEntries() {
  PcxPaletteEntries entries(256);
  for (int k = 0; k < 256; ++k) entries[k].fill(static_cast<std::uint8_t>(k));
  return entries;
}

std::string PcxPalette(const PcxPaletteEntries& entries) {
  std::string palette(1, '\x0C');
  for (const auto& entry : entries) palette.append(entry.begin(), entry.end());
  return palette;
}

// Without rows the width is 0, so xmax and ymax are -1 and are stored as FF FF.
std::string PcxFile(const PixelRows& rows, const PcxPaletteEntries& entries) {
  const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  std::string file = PcxHeader(PcxFieldsFor(width, static_cast<int>(rows.size())));
  for (const std::vector<std::uint8_t>& row : rows) file += EncodePcxRow(row);
  return file + PcxPalette(entries);
}

PixelRows TestPicture(int width, int height) {
  PixelRows rows(height, std::vector<std::uint8_t>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Every third row is made of runs of 70 equal pixels (longer than one count byte holds);
      // the others change at every pixel.
      const int value = y % 3 == 0 ? (x / 70) * 61 + y : x * 7 + y * 13 + x * y;
      // Values past 255 wrap around.
      rows[y][x] = static_cast<std::uint8_t>(value);
    }
  return rows;
}
