#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

// Rows of bits held in 64-bit words, bit b of word w standing for position 64 w + b: the pieces
// the box counters are built from.
namespace measure::bits {

// The 64 bits of `row` from bit position `first` on (which may be negative or lie past the end);
// bits outside the row read as 0.
inline std::uint64_t WordAt(std::span<const std::uint64_t> row, std::int64_t first) {
  const std::int64_t word = first >= 0 ? first / 64 : -((-first + 63) / 64);
  const int shift = static_cast<int>(first - word * 64);
  const auto at = [&](std::int64_t w) {
    return w >= 0 && w < static_cast<std::int64_t>(row.size()) ? row[static_cast<std::size_t>(w)] : std::uint64_t{0};
  };
  if (shift == 0) return at(word);
  return (at(word) >> shift) | (at(word + 1) << (64 - shift));
}

// Fills `out` with the bits of `row` from bit position `first` on: out bit k is row bit first + k,
// and bits outside the row read as 0.
void CopyBitsFrom(std::span<const std::uint64_t> row, std::int64_t first, std::span<std::uint64_t> out);

// A word whose bits first..last (0 <= first <= last <= 63) are set.
inline std::uint64_t SpanMask(int first, int last) {
  const std::uint64_t upTo = last == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (last + 1)) - 1;
  return upTo & (~std::uint64_t{0} << first);
}

// Whether any of the bits first..last (0 <= first <= last) of the row is set.
inline bool AnyInSpan(std::span<const std::uint64_t> row, std::int64_t first, std::int64_t last) {
  const std::int64_t firstWord = first / 64, lastWord = last / 64;
  if (firstWord == lastWord)
    return (row[firstWord] & SpanMask(static_cast<int>(first % 64), static_cast<int>(last % 64))) != 0;
  if (row[firstWord] & SpanMask(static_cast<int>(first % 64), 63)) return true;
  for (std::int64_t w = firstWord + 1; w < lastWord; ++w)
    if (row[w]) return true;
  return (row[lastWord] & SpanMask(0, static_cast<int>(last % 64))) != 0;
}

// Sets each bit of the row where any of the `width` bits starting there was set (a dilation
// towards lower positions); bits past the end count as 0. Takes about log2(width) passes.
void SpreadBack(std::span<std::uint64_t> row, int width);

// Clears the bits of the row before position `first` and from position `end` on.
void KeepSpan(std::span<std::uint64_t> row, std::int64_t first, std::int64_t end);

// The number of set bits, and the number of bits set in both rows (of equal length).
std::int64_t PopCount(std::span<const std::uint64_t> row);
std::int64_t PopCountOfBoth(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b);

}  // namespace measure::bits
