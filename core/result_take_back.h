#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result_records.h"

// Taking back the last measurement of a result file named by its path: its last two whole
// records, one measurement's pair, are cut off with the same care with which AppendResultPair
// writes a pair. Under the exclusive lock of the whole file (so that no append or read of
// another program runs meanwhile) the file is cut at the end of its last whole record but two,
// so it keeps only whole records (a trailing part of a record goes with the pair), and the cut
// is on the disk when the call returns. When the cut or its sync fails, the bytes cut off are
// written back, so the file is as it was. A file of fewer than two records is left alone; a
// missing file is not created. A symbolic link of another user is not followed
// (guarded_open.h).
//
// It keeps no state, ends nothing and shows nothing.

struct ResultPair {
  ResultRecord first;
  ResultRecord second;
};

struct ResultTakeBack {
  bool removed = false;              // false: the file held fewer than two records
  std::int64_t recordsLeft = 0;      // whole records in the file afterwards
  std::optional<ResultPair> lastPair;  // the pair now at the end, when two records or more are left
};

struct ResultTakeBackError {
  enum class Step {
    Open,   // the file could not be opened
    Cut,    // the cut or its sync failed; the file is as it was
    Other,  // the lock, the size or the read of the last records failed; nothing is changed
  };
  Step step = Step::Open;
  int errnoValue = 0;
  std::string text;  // "PATH: reason"
};

// Cuts off the file's last pair and tells in `done` what it did; answers nothing when that
// (or leaving a file of fewer than two records alone) is on the disk.
std::optional<ResultTakeBackError> TakeBackResultPair(const std::string& path, ResultTakeBack* done);
