#include "count/selected_values.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "measure/bit_rows.h"
#include "measure/sample_values.h"

namespace {

// The set bits of a mask row before `column`, counted by the processor's own instruction where
// it has one.
std::int64_t SelectedBefore(const std::uint64_t* row, int column) {
  std::int64_t count = measure::bits::PopCount({row, static_cast<std::size_t>(column / 64)});
  if (column % 64 != 0) {
    const std::uint64_t part = row[column / 64] & measure::bits::SpanMask(0, column % 64 - 1);
    count += measure::bits::PopCount({&part, 1});
  }
  return count;
}

}  // namespace

const double* SelectedValues::At(const measure::WindowMask& selection, int row, int column) const {
  return values.data() + rowStart[static_cast<std::size_t>(row)] + SelectedBefore(selection.Row(row), column);
}

void SelectedValueGatherer::Add(const SampleView& rows, int top, const measure::WindowMask& part) {
  Block& block = blocks_.emplace_back();
  block.top = top;
  double read[measure::kValuesPerWord];
  for (int row = 0; row < part.height(); ++row) {
    const std::uint64_t* bits = part.Row(row);
    for (int w = 0; w < part.WordsPerRow(); ++w) {
      std::uint64_t word = bits[w];
      if (word == 0) continue;
      // The word's columns that hold a selected pixel, read at once and kept where selected.
      const int first = w * 64 + std::countr_zero(word);
      const int last = w * 64 + 63 - std::countl_zero(word);
      measure::ReadPhysicalValues(rows, row, first, last - first + 1, read);
      for (; word != 0; word &= word - 1) block.values.push_back(read[w * 64 + std::countr_zero(word) - first]);
    }
  }
}

SelectedValues SelectedValueGatherer::Finish(const measure::WindowMask& mask) {
  SelectedValues gathered;
  gathered.rowStart.assign(static_cast<std::size_t>(mask.height()) + 1, 0);
  for (int row = 0; row < mask.height(); ++row)
    gathered.rowStart[static_cast<std::size_t>(row) + 1] =
        gathered.rowStart[static_cast<std::size_t>(row)] + SelectedBefore(mask.Row(row), mask.width());
  gathered.values.resize(static_cast<std::size_t>(gathered.rowStart.back()));
  for (Block& block : blocks_) {
    const std::int64_t at = gathered.rowStart[static_cast<std::size_t>(block.top)];
    assert(at + static_cast<std::int64_t>(block.values.size()) <= gathered.rowStart.back());
    std::copy(block.values.begin(), block.values.end(), gathered.values.begin() + at);
  }
  blocks_.clear();
  return gathered;
}
