#include "measure/bit_rows.h"

namespace measure::bits {

namespace {

// ORs into every bit the bit `shift` positions after it.
void OrShifted(std::span<std::uint64_t> row, std::int64_t shift) {
  // Ascending order reads only words not yet changed: those at or after the one written.
  for (std::size_t w = 0; w < row.size(); ++w) row[w] |= WordAt(row, static_cast<std::int64_t>(w) * 64 + shift);
}

}  // namespace

void SpreadBack(std::span<std::uint64_t> row, int width) {
  // After each doubling every bit covers `covered` positions from itself on; the last pass
  // overlaps the covered span to reach exactly `width`.
  std::int64_t covered = 1;
  while (covered * 2 <= width) {
    OrShifted(row, covered);
    covered *= 2;
  }
  if (covered < width) OrShifted(row, width - covered);
}

void KeepSpan(std::span<std::uint64_t> row, std::int64_t first, std::int64_t end) {
  const std::int64_t bitCount = static_cast<std::int64_t>(row.size()) * 64;
  for (std::size_t w = 0; w < row.size(); ++w) {
    const std::int64_t low = static_cast<std::int64_t>(w) * 64, high = low + 63;
    if (high < first || low >= end || first >= end) {
      row[w] = 0;
    } else if (low < first || high >= end) {
      const int from = static_cast<int>(std::max(first, low) - low);
      const int to = static_cast<int>(std::min({end - 1, high, bitCount - 1}) - low);
      row[w] &= SpanMask(from, to);
    }
  }
}

}  // namespace measure::bits
