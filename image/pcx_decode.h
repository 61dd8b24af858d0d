#pragma once

#include <array>
#include <cstdint>

#include "platform/byte_reader.h"

// The decoded bytes of one PCX row. Position p of the row (1..1000) is element p - 1.
inline constexpr int kPcxLineBytes = 1000;
using PcxLine = std::array<std::uint8_t, kPcxLineBytes>;

// Decodes one row of `bytesPerLine` pixels from the reader's position into the line, and leaves
// the reader just after the last byte of the row. A byte of 192 or less is one pixel of its
// value (192 included); a byte b above 192 is a run of b - 192 pixels of the byte that follows.
// A run that would pass the end of the row is cut there and the row ends with it. Pixels beyond
// the line's 1000 positions are decoded and dropped; a `bytesPerLine` below 1 reads nothing.
// Elements of the line beyond the row keep what they held.
void DecodePcxLine(ByteReader& file, int bytesPerLine, PcxLine& line);
