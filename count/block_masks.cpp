/*
 * Works out the statistics or the selection mask of an image plane that arrives in blocks of rows.
 * Each block gives a partial result, which is merged into that of the whole plane. When a read
 * fails, the partial result is dropped and the reason is passed on.
 */
#include "count/block_masks.h"

#include <algorithm>
#include <vector>

Outcome<PlaneStatistics> StatisticsOfBlocks(SampleRowBlocks& blocks) {
  PlaneStatistics statistics;
  const Outcome<void> read = blocks.ForEachBlock(
      [&](const SampleView& rows, int) { statistics = Combined(statistics, StatisticsOf(rows)); });
  if (!read) return Failure{read.reason()};
  return statistics;
}

Outcome<measure::WindowMask> MaskOfBlocks(SampleRowBlocks& blocks,
                                          const std::function<measure::WindowMask(const SampleView& rows)>& select,
                                          const measure::Region& region, bool countUndefined, std::int64_t* undefined,
                                          SelectedValueGatherer* gather) {
  const SamplePlane& form = blocks.Form();
  const int wordsPerRow = measure::WindowMask::WordsPerRowFor(form.width);
  // The words start as zeros, so the rows of a block may be copied in by their place alone.
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(form.height));
  *undefined = 0;
  const Outcome<void> read = blocks.ForEachBlock([&](const SampleView& rows, int top) {
    const measure::WindowMask part = select(rows);
    if (gather) gather->Add(rows, top, part);
    // The block's rows are copied as one run, which needs `select` to answer a mask as wide as the
    // plane. With 4 words a row, a block whose top is row 100 starts at word 400.
    std::copy_n(part.Row(0), static_cast<std::size_t>(wordsPerRow) * rows.height,
                words.begin() + static_cast<std::ptrdiff_t>(top) * wordsPerRow);
    // The region counts rows from the plane's top, the block from its own: rows 120 to 180 become
    // 20 to 80 in a block with top 100, and negative in one with top 200.
    if (countUndefined)
      *undefined += measure::CountUndefined(measure::DefinedMask(rows), {region.x1, region.y1 - top, region.x2, region.y2 - top});
  });
  if (!read) return Failure{read.reason()};
  return measure::WindowMask::FromRowWords(form.width, form.height, std::move(words));
}

Outcome<measure::WindowMask> ValueMaskOfBlocks(SampleRowBlocks& blocks, const measure::ValueWindow& window,
                                               const measure::Region& region, std::int64_t* undefined,
                                               SelectedValueGatherer* gather) {
  const SamplePlane& form = blocks.Form();
  // Only reals and integers with a blank value can have undefined pixels.
  const bool mayBeUndefined = IsRealSample(form.type) || form.blank.has_value();
  return MaskOfBlocks(
      blocks, [&](const SampleView& rows) { return measure::ValueMask(rows, window); }, region, mayBeUndefined, undefined,
      gather);
}
