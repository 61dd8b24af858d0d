/*
 * Packs the values of selected pixels into one array without gaps, in row order. Add reads a
 * block's values run by run into a vector of its own, since its place in the plane is unknown
 * until the whole mask is. Finish counts the mask's bits to find where each row starts and copies
 * the blocks there. At finds a pixel's value later by counting the selected bits before it in its
 * row, so it needs the same mask that Finish was given.
 */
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
  // At a multiple of 64 there are no bits left to count, and for a column equal to the width the
  // word may lie past the row. Column 130 takes two whole words and bits 0 and 1 of the third.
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
  const std::size_t wordsPerRow = static_cast<std::size_t>(part.WordsPerRow());
  // Counts the whole block as one span, which needs its rows to lie one after another and the bits
  // past the width to be 0.
  block.values.resize(static_cast<std::size_t>(
      measure::bits::PopCount({part.Row(0), wordsPerRow * static_cast<std::size_t>(part.height())})));
  double* out = block.values.data();
  // Each run of selected pixels read straight into its place.
  for (int row = 0; row < part.height(); ++row) {
    const std::uint64_t* bits = part.Row(row);
    int start = -1;
    for (int w = 0; w < part.WordsPerRow(); ++w) {
      for (int bit = 0; bit < 64;) {
        // Outside a run the next set bit starts one; inside, the word is inverted, so the next set
        // bit is the first pixel after the run.
        const std::uint64_t word = start < 0 ? bits[w] : ~bits[w];
        const std::uint64_t ahead = bit == 0 ? word : word & (~std::uint64_t{0} << bit);
        // Nothing changes in the rest of this word, and start is kept, so a run goes on across
        // words: pixels 60 to 67 start in word 0, end at bit 4 of word 1, and are read as 8 values
        // at once.
        if (ahead == 0) break;
        bit = std::countr_zero(ahead);
        if (start < 0) {
          start = w * 64 + bit;
        } else {
          const int end = w * 64 + bit;
          measure::ReadPhysicalValues(rows, row, start, end - start, out);
          out += end - start;
          start = -1;
        }
      }
    }
    // A run that fills the last bit of the last word meets no clear bit, so the row's width ends
    // it.
    if (start >= 0) {
      measure::ReadPhysicalValues(rows, row, start, part.width() - start, out);
      out += part.width() - start;
    }
  }
  assert(out == block.values.data() + block.values.size());
}

// The mask must be the blocks' masks put together, or the values land in the wrong rows. Rows with
// 3, 0 and 2 selected pixels give starts 0, 3, 3, 5, and a block whose top is row 2 is copied to
// 3.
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
  // Leaves the gatherer empty, ready for another plane.
  blocks_.clear();
  return gathered;
}
