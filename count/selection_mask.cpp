#include "count/selection_mask.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "measure/bit_rows.h"
#include "measure/value_mask.h"

std::optional<measure::WindowMask> DefinedPixelsOf(const CountSource& source) {
  if (source.undefined == 0) return std::nullopt;
  return measure::DefinedMask(source.Samples());
}

std::vector<std::uint8_t> SelectionMaskOf(const CountSource& source, const std::vector<CountedImage>& windows) {
  assert(!windows.empty() && windows.size() <= kMostMaskWindows);
  const int width = source.width, height = source.height;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // The counted region is shown in the source's numbering; turning the rows round again gives
  // the picture's.
  const measure::Region r = RegionInSource(windows.front().region, source);
  const std::optional<measure::WindowMask> defined = DefinedPixelsOf(source);
  const int firstWord = (r.x1 - 1) / 64, endWord = (r.x2 + 63) / 64;
  // The bits of a row's word w that lie in the region's columns.
  const auto inRegion = [&](int w) {
    const int from = std::max(r.x1 - 1 - 64 * w, 0), last = std::min(r.x2 - 1 - 64 * w, 63);
    return measure::bits::SpanMask(from, last);
  };
  // Sets `value` (or ORs it in) at the set bits of a word, one bit after another.
  const auto mark = [](std::uint8_t* row, int w, std::uint64_t bits, std::uint8_t value, bool replace) {
    for (; bits != 0; bits &= bits - 1) {
      std::uint8_t& pixel = row[64 * w + std::countr_zero(bits)];
      pixel = replace ? value : static_cast<std::uint8_t>(pixel | value);
    }
  };
  for (int y = r.y1 - 1; y < r.y2; ++y) {
    std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * width;
    for (int w = firstWord; w < endWord; ++w) {
      const std::uint64_t region = inRegion(w);
      for (std::size_t k = 0; k < windows.size(); ++k)
        mark(row, w, windows[k].selection->Row(y)[w] & region, static_cast<std::uint8_t>(1u << k), false);
      if (defined) mark(row, w, ~defined->Row(y)[w] & region, kMaskUndefined, true);
    }
  }
  return mask;
}
