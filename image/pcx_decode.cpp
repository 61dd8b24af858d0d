#include "image/pcx_decode.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kLastLiteral = 192;
}  // namespace

void DecodePcxLine(ByteReader& file, int bytesPerLine, PcxLine& line) {
  int decoded = 0;
  while (decoded < bytesPerLine) {
    const std::uint8_t code = file.ReadByte();
    if (code <= kLastLiteral) {
      if (decoded < kPcxLineBytes) line[decoded] = code;
      ++decoded;
      continue;
    }
    const int runEnd = std::min(decoded + (code - kLastLiteral), bytesPerLine);
    const std::uint8_t value = file.ReadByte();
    if (decoded < kPcxLineBytes) std::fill(line.begin() + decoded, line.begin() + std::min(runEnd, kPcxLineBytes), value);
    decoded = runEnd;
  }
}
