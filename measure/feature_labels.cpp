/*
 * Splits the set pixels of a mask's region into connected features and sums each one's area,
 * bounding box, position sums, perimeter and boundary. LabelFeatures makes two passes: the first
 * cuts the rows into runs and joins touching runs of neighbouring rows in a union-find, the second
 * numbers the resulting sets and adds each run to its feature. A run's index in the list is also
 * its index in the union-find, which ties the passes together. GatherRuns then groups the labelled
 * runs by feature, and FeatureMask draws one such group as a mask of its own.
 */
#include "measure/feature_labels.h"

#include <algorithm>
#include <bit>
#include <string>

#include "measure/bit_rows.h"

namespace measure {

namespace {

// The set bits of row words among columns first..last (first <= last + 1), and those set in both
// rows, counted by the processor's own instruction where it has one (a plain std::popcount is a
// library call without it).
std::int64_t CountIn(const std::uint64_t* row, int first, int last) {
  if (first > last) return 0;
  const int firstWord = first / 64, lastWord = last / 64;
  // The two end words are masked apart so that the words between them can be counted whole. A span
  // within one word takes both limits in the first mask and leaves the second entry 0, or its
  // pixels would count twice.
  std::uint64_t ends[2] = {row[firstWord] & bits::SpanMask(first % 64, firstWord == lastWord ? last % 64 : 63),
                           firstWord == lastWord ? 0 : row[lastWord] & bits::SpanMask(0, last % 64)};
  std::int64_t count = bits::PopCount(ends);
  if (lastWord > firstWord + 1)
    count += bits::PopCount({row + firstWord + 1, static_cast<std::size_t>(lastWord - firstWord - 1)});
  return count;
}

std::int64_t CountInBoth(const std::uint64_t* a, const std::uint64_t* b, int first, int last) {
  // A run of one or two pixels has no inner columns: AddRun then passes first > last, and the
  // count is 0.
  if (first > last) return 0;
  const int firstWord = first / 64, lastWord = last / 64;
  std::uint64_t ends[2] = {
      a[firstWord] & b[firstWord] & bits::SpanMask(first % 64, firstWord == lastWord ? last % 64 : 63),
      firstWord == lastWord ? 0 : a[lastWord] & b[lastWord] & bits::SpanMask(0, last % 64)};
  std::int64_t count = bits::PopCount(ends);
  if (lastWord > firstWord + 1) {
    const std::size_t middle = static_cast<std::size_t>(lastWord - firstWord - 1);
    count += bits::PopCountOfBoth({a + firstWord + 1, middle}, {b + firstWord + 1, middle});
  }
  return count;
}

// Appends the runs of set bits of a row among columns first..last.
void AppendRuns(const std::uint64_t* row, int rowIndex, int first, int last, std::vector<FeatureRun>& runs) {
  const int firstWord = first / 64, lastWord = last / 64;
  // `start` outlives each word, so that a run across a word boundary stays whole. With bits 60 to
  // 70 set, word 0 opens the run at 60 and finds no clear bit after it; word 1 finds its first
  // clear bit at 7 and closes the run at 64 + 7 - 1 = 70.
  int start = -1;
  for (int w = firstWord; w <= lastWord; ++w) {
    std::uint64_t word = row[w];
    if (w == firstWord) word &= ~std::uint64_t{0} << (first % 64);
    if (w == lastWord) word &= bits::SpanMask(0, last % 64);
    const int base = w * 64;
    int bit = 0;
    while (bit < 64) {
      if (start < 0) {
        const std::uint64_t set = word & (~std::uint64_t{0} << bit);
        if (set == 0) break;
        bit = std::countr_zero(set);
        start = base + bit;
      } else {
        const std::uint64_t clear = ~word & (~std::uint64_t{0} << bit);
        if (clear == 0) break;
        bit = std::countr_zero(clear);
        runs.push_back({rowIndex, start, base + bit - 1, 0});
        start = -1;
      }
    }
  }
  // A run is still open here only when `last` is bit 63 of its word; otherwise the mask cleared
  // the bits past `last` and the loop closed the run there.
  if (start >= 0) runs.push_back({rowIndex, start, last, 0});
}

// A union-find over the runs whose root is always the set's first run in the scan order.
class RunSets {
 public:
  int Find(int run) {
    while (parent_[run] != run) {
      // Pointing each visited run at its grandparent shortens the path for later searches without
      // changing the root.
      parent_[run] = parent_[parent_[run]];
      run = parent_[run];
    }
    return run;
  }
  void Join(int a, int b) {
    a = Find(a), b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }
  // Called once for each run appended, before that run is joined, so that indices here and in the
  // run list agree.
  void Add() { parent_.push_back(static_cast<int>(parent_.size())); }

 private:
  std::vector<int> parent_;
};

// Joins the runs of a row to those of the row scanned before it that touch them: runs of one row
// are in column order, so one walk along both lists finds every pair.
void JoinRows(const std::vector<FeatureRun>& runs, int previous, int current, int end, int slack, RunSets& sets) {
  int i = previous, j = current;
  while (i < current && j < end) {
    const FeatureRun& a = runs[i];
    const FeatureRun& b = runs[j];
    // With slack 1, runs 3..5 and 6..8 touch at a corner (6 <= 5 + 1); with slack 0 they do not.
    // Runs of one row have a clear pixel between them, so the next starts at least two columns
    // past the last one's end, out of reach even with slack 1.
    if (a.first <= b.last + slack && b.first <= a.last + slack) sets.Join(i, j);
    // The run that ends first can touch none of the other row's later runs.
    if (a.last < b.last) ++i;
    else ++j;
  }
}

void AddRun(const FeatureRun& run, const std::uint64_t* above, const std::uint64_t* below, FeatureShape& shape) {
  const std::int64_t length = run.last - run.first + 1;
  // An area of 0 marks a feature without runs yet; its box must start from this run, as the
  // default zeros would pull the minima to column 0 and row 0.
  if (shape.area == 0) {
    shape.column1 = run.first, shape.column2 = run.last;
    shape.row1 = shape.row2 = run.row;
  }
  shape.area += length;
  shape.column1 = std::min(shape.column1, run.first), shape.column2 = std::max(shape.column2, run.last);
  shape.row1 = std::min(shape.row1, run.row), shape.row2 = std::max(shape.row2, run.row);
  // The product is always even, so the division is exact: columns 3..5 give 8 * 3 / 2 = 12.
  shape.sumColumns += (static_cast<std::int64_t>(run.first) + run.last) * length / 2;
  shape.sumRows += static_cast<std::int64_t>(run.row) * length;
  // A run is as long as it goes: the pixels left and right of it lie outside.
  const std::int64_t coveredAbove = above ? CountIn(above, run.first, run.last) : 0;
  const std::int64_t coveredBelow = below ? CountIn(below, run.first, run.last) : 0;
  // The 2 is for the run's left and right ends. A run of 5 with 3 pixels covered above and none
  // below adds 2 + 2 + 5 = 9.
  shape.perimeter += 2 + (length - coveredAbove) + (length - coveredBelow);
  // The end pixels have an unselected neighbour beside them, so only the columns between can be
  // inner, and only where the rows above and below are both set. At the region's first or last row
  // none are.
  const std::int64_t inner = above && below ? CountInBoth(above, below, run.first + 1, run.last - 1) : 0;
  shape.boundary += length - inner;
}

}  // namespace

Outcome<FeatureLabels> LabelFeatures(const WindowMask& mask, const Region& region, Connectivity connectivity,
                                     ScanOrder order, std::int64_t largest) {
  FeatureLabels labels;
  const int firstColumn = std::max(region.x1, 1) - 1, lastColumn = std::min(region.x2, mask.width()) - 1;
  const int firstRow = std::max(region.y1, 1) - 1, lastRow = std::min(region.y2, mask.height()) - 1;
  // A region that misses the image is no failure: it gives no runs and no features.
  if (firstColumn > lastColumn || firstRow > lastRow) return labels;
  const int rows = lastRow - firstRow + 1;
  const int slack = connectivity == Connectivity::Eight ? 1 : 0;
  const auto rowAt = [&](int k) { return order == ScanOrder::TopDown ? firstRow + k : lastRow - k; };

  std::vector<FeatureRun>& runs = labels.runs;
  RunSets sets;
  int previous = 0, current = 0;
  for (int k = 0; k < rows; ++k) {
    const int row = rowAt(k);
    AppendRuns(mask.Row(row), row, firstColumn, lastColumn, runs);
    const int end = static_cast<int>(runs.size());
    for (int r = current; r < end; ++r) sets.Add();
    JoinRows(runs, previous, current, end, slack, sets);
    previous = current, current = end;
  }

  // Numbering waits until all rows are joined, because a later row can still merge two sets, as
  // the bottom of a U does its arms.
  std::vector<int> featureOfRoot(runs.size(), -1);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const int root = sets.Find(static_cast<int>(r));
    if (featureOfRoot[root] < 0) {
      if (static_cast<std::int64_t>(labels.features.size()) >= largest)
        return Failure{"the selection holds more than " + std::to_string(largest) +
                       " features, the most that are measured one by one"};
      featureOfRoot[root] = static_cast<int>(labels.features.size());
      labels.features.emplace_back();
    }
    FeatureRun& run = runs[r];
    run.feature = featureOfRoot[root];
    // Above and below are meant in the image plane, whatever the scan order. Rows beyond the
    // region count as absent even where the mask has them.
    const std::uint64_t* above = run.row > firstRow ? mask.Row(run.row - 1) : nullptr;
    const std::uint64_t* below = run.row < lastRow ? mask.Row(run.row + 1) : nullptr;
    AddRun(run, above, below, labels.features[run.feature]);
  }
  return labels;
}

RunsByFeature GatherRuns(const FeatureLabels& labels) {
  RunsByFeature gathered;
  gathered.start.assign(labels.features.size() + 1, 0);
  // Counting one slot ahead makes the running sum give each feature's first index: runs of
  // features 0, 1, 0 give {0, 2, 1}, then {0, 2, 3}.
  for (const FeatureRun& run : labels.runs) ++gathered.start[run.feature + 1];
  for (std::size_t k = 1; k < gathered.start.size(); ++k) gathered.start[k] += gathered.start[k - 1];
  gathered.runs.resize(labels.runs.size());
  // The write positions advance in a copy, as `start` must keep its values for the caller. Filling
  // in list order keeps each feature's scan order.
  std::vector<std::size_t> next(gathered.start.begin(), gathered.start.end() - 1);
  for (const FeatureRun& run : labels.runs) gathered.runs[next[run.feature]++] = run;
  return gathered;
}

WindowMask FeatureMask(std::span<const FeatureRun> runs, const FeatureShape& shape, ScanOrder order) {
  const int width = shape.column2 - shape.column1 + 1, height = shape.row2 - shape.row1 + 1;
  const int wordsPerRow = WindowMask::WordsPerRowFor(width);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(height), 0);
  for (const FeatureRun& run : runs) {
    const int row = order == ScanOrder::TopDown ? run.row - shape.row1 : shape.row2 - run.row;
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    // Columns are taken relative to the box: with column1 = 10, run 70..80 becomes 60..70 and sets
    // bits 60..63 of word 0 and 0..6 of word 1. The runs must all lie within `shape`, or the
    // writes leave the buffer.
    const int first = run.first - shape.column1, last = run.last - shape.column1;
    for (int w = first / 64; w <= last / 64; ++w)
      out[w] |= bits::SpanMask(w == first / 64 ? first % 64 : 0, w == last / 64 ? last % 64 : 63);
  }
  return WindowMask::FromRowWords(width, height, std::move(words));
}

}  // namespace measure
