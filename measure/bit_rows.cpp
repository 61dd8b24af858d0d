#include "measure/bit_rows.h"

#include <bit>

namespace measure::bits {

namespace {

// ORs into every bit the bit `shift` (at least 1) positions after it.
void OrShifted(std::span<std::uint64_t> row, std::int64_t shift) {
  const std::size_t words = row.size();
  const std::size_t skip = static_cast<std::size_t>(shift / 64);
  const int bit = static_cast<int>(shift % 64);
  if (skip >= words) return;
  // Ascending order reads only words not yet changed: those after the one written, or the one
  // written itself before it is.
  const std::size_t whole = words - skip - 1;  // words whose source and its successor both exist
  if (bit == 0) {
    for (std::size_t w = 0; w <= whole; ++w) row[w] |= row[w + skip];
  } else {
    for (std::size_t w = 0; w < whole; ++w) row[w] |= (row[w + skip] >> bit) | (row[w + skip + 1] << (64 - bit));
    row[whole] |= row[words - 1] >> bit;
  }
}

// Counting set bits is one instruction on processors that have POPCNT, which the x86-64
// baseline does not promise; the loops are compiled both ways and chosen once.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVA_POPCNT_DISPATCH 1
__attribute__((target("popcnt"))) std::int64_t PopCountFast(const std::uint64_t* a, std::size_t n) {
  std::int64_t count = 0;
  for (std::size_t w = 0; w < n; ++w) count += __builtin_popcountll(a[w]);
  return count;
}
__attribute__((target("popcnt"))) std::int64_t PopCountOfBothFast(const std::uint64_t* a, const std::uint64_t* b,
                                                                  std::size_t n) {
  std::int64_t count = 0;
  for (std::size_t w = 0; w < n; ++w) count += __builtin_popcountll(a[w] & b[w]);
  return count;
}
const bool hasPopcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
}();
#endif

}  // namespace

void CopyBitsFrom(std::span<const std::uint64_t> row, std::int64_t first, std::span<std::uint64_t> out) {
  const std::int64_t words = static_cast<std::int64_t>(row.size());
  const std::int64_t firstWord = first >= 0 ? first / 64 : -((-first + 63) / 64);
  const int bit = static_cast<int>(first - firstWord * 64);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::int64_t w = firstWord + static_cast<std::int64_t>(k);
    if (w >= 0 && w + 1 < words) {
      out[k] = bit == 0 ? row[w] : (row[w] >> bit) | (row[w + 1] << (64 - bit));
    } else {
      out[k] = WordAt(row, first + 64 * static_cast<std::int64_t>(k));
    }
  }
}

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
  first = std::clamp<std::int64_t>(first, 0, bitCount);
  end = std::clamp<std::int64_t>(end, first, bitCount);
  if (first == end) {
    std::fill(row.begin(), row.end(), 0);
    return;
  }
  const std::size_t firstWord = static_cast<std::size_t>(first / 64), lastWord = static_cast<std::size_t>((end - 1) / 64);
  std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(firstWord), 0);
  std::fill(row.begin() + static_cast<std::ptrdiff_t>(lastWord) + 1, row.end(), 0);
  row[firstWord] &= ~std::uint64_t{0} << (first % 64);
  row[lastWord] &= SpanMask(0, static_cast<int>((end - 1) % 64));
}

std::int64_t PopCount(std::span<const std::uint64_t> row) {
#ifdef KORVA_POPCNT_DISPATCH
  if (hasPopcnt) return PopCountFast(row.data(), row.size());
#endif
  std::int64_t count = 0;
  for (std::uint64_t word : row) count += std::popcount(word);
  return count;
}

std::int64_t PopCountOfBoth(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
#ifdef KORVA_POPCNT_DISPATCH
  if (hasPopcnt) return PopCountOfBothFast(a.data(), b.data(), a.size());
#endif
  std::int64_t count = 0;
  for (std::size_t w = 0; w < a.size(); ++w) count += std::popcount(a[w] & b[w]);
  return count;
}

}  // namespace measure::bits
