#include "analysis/counting_status.h"

#include <cassert>

namespace {

// What the boxes of column i, all `rows` (at least 1) of them, leave on the line, when any of
// them writes: an even column writes at every even row, a column that is a multiple of 7 clears
// at every row that is one. Where both hold the clearing comes second.
FlickerLeft LeftByColumn(int i, int rows) {
  const bool writes = i % 2 == 0, clears = i % 7 == 0;
  if (!writes) return FlickerLeft::Blank;
  if (!clears) return FlickerLeft::Word;
  const int lastWrite = (rows - 1) - (rows - 1) % 2;
  const int lastClear = (rows - 1) - (rows - 1) % 7;
  return lastClear >= lastWrite ? FlickerLeft::Blank : FlickerLeft::Word;
}

}  // namespace

FlickerLeft FlickerAfterColumns(int columnsDone, int rows) {
  assert(columnsDone >= 0 && rows >= 0);
  if (columnsDone == 0 || rows == 0) return FlickerLeft::Nothing;
  // Of any two neighbouring columns one is even, so the last column that writes or clears is
  // the last one or the one before it.
  const int last = columnsDone - 1;
  const bool lastActs = last % 2 == 0 || last % 7 == 0;
  return LeftByColumn(lastActs ? last : last - 1, rows);
}
