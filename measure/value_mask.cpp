/*
 * Turns sample values into bit masks, one bit a pixel and whole words for each row. ValueMask and
 * DefinedMask differ only in the test they hand to MaskWhere, which reads a row a word's worth of
 * values at a time, packs the answers and gives the finished words to the WindowMask. Intersection
 * and CountUndefined work on such words alone and read no samples.
 */
#include "measure/value_mask.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "measure/bit_rows.h"
#include "measure/sample_values.h"

namespace measure {

namespace {

// The bits of `count` (at most 64) values, bit b set where selects(values[b]) holds. A whole
// word has a fixed length, which lets the compiler unroll and vectorise it.
template <typename Selects>
std::uint64_t PackSelected(const double* values, int count, const Selects& selects) {
  std::uint64_t word = 0;
  if (count == kValuesPerWord) {
    for (int b = 0; b < kValuesPerWord; ++b) word |= static_cast<std::uint64_t>(selects(values[b])) << b;
    return word;
  }
  for (int b = 0; b < count; ++b) word |= static_cast<std::uint64_t>(selects(values[b])) << b;
  return word;
}

// The mask of the pixels whose physical value `selects` holds (false for NaN: undefined).
template <typename Selects>
WindowMask MaskWhere(const SampleView& samples, const Selects& selects) {
  const int wordsPerRow = WindowMask::WordsPerRowFor(samples.width);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(samples.height));
  double values[kValuesPerWord];
  for (int row = 0; row < samples.height; ++row) {
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    for (int w = 0; w < wordsPerRow; ++w) {
      // The last word of a row may be partly filled: a width of 150 gives counts of 64, 64 and 22,
      // and the bits past the 22nd stay 0.
      const int count = std::min(kValuesPerWord, samples.width - kValuesPerWord * w);
      ReadPhysicalValues(samples, row, kValuesPerWord * w, count, values);
      out[w] = PackSelected(values, count, selects);
    }
  }
  return WindowMask::FromRowWords(samples.width, samples.height, std::move(words));
}

}  // namespace

WindowMask ValueMask(const SampleView& samples, const ValueWindow& window) {
  // Open sides as infinities: every comparison then is a plain one, and NaN fails both.
  const double low = window.low.value_or(-std::numeric_limits<double>::infinity());
  const double high = window.high.value_or(std::numeric_limits<double>::infinity());
  // With low = 50 and no high, -60 passes here because its magnitude is compared; without
  // `absolute` it fails.
  if (window.absolute) return MaskWhere(samples, [low, high](double v) { return std::fabs(v) >= low && std::fabs(v) <= high; });
  return MaskWhere(samples, [low, high](double v) { return v >= low && v <= high; });
}

WindowMask DefinedMask(const SampleView& samples) {
  // NaN is the one value unequal to itself, so this test needs IEEE comparisons and breaks under a
  // fast-math build.
  return MaskWhere(samples, [](double v) { return v == v; });
}

WindowMask Intersection(const WindowMask& a, const WindowMask& b) {
  // The loops take their bounds from `a` alone, so `b` must have the same size.
  assert(a.width() == b.width() && a.height() == b.height());
  const int wordsPerRow = a.WordsPerRow();
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(a.height()));
  for (int row = 0; row < a.height(); ++row) {
    const std::uint64_t *ra = a.Row(row), *rb = b.Row(row);
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    for (int w = 0; w < wordsPerRow; ++w) out[w] = ra[w] & rb[w];
  }
  return WindowMask::FromRowWords(a.width(), a.height(), std::move(words));
}

std::int64_t CountUndefined(const WindowMask& defined, const Region& region) {
  // Regions count columns and rows from 1 with both ends included; clipped to the image, columns
  // x1..x2 are bits x1 - 1 up to, not including, x2.
  const int x1 = std::max(region.x1, 1), x2 = std::min(region.x2, defined.width());
  const int y1 = std::max(region.y1, 1), y2 = std::min(region.y2, defined.height());
  if (x1 > x2 || y1 > y2) return 0;
  std::vector<std::uint64_t> part(static_cast<std::size_t>(defined.WordsPerRow()));
  std::int64_t definedPixels = 0;
  for (int row = y1 - 1; row < y2; ++row) {
    // The row is cut to the region in a copy, since the mask itself must stay whole.
    std::copy_n(defined.Row(row), part.size(), part.begin());
    bits::KeepSpan(part, x1 - 1, x2);
    definedPixels += bits::PopCount(part);
  }
  // Columns 3..10 of rows 2..4 are 8 * 3 = 24 pixels; with 20 of them defined, 4 are returned.
  return static_cast<std::int64_t>(x2 - x1 + 1) * (y2 - y1 + 1) - definedPixels;
}

}  // namespace measure
