#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/result_records.h"

// Taking back a measurement that this program appended to a result file: its pair is cut off
// with the same care with which an append writes it, and only while it is still the file's last
// pair, so that a measurement of another program (the command line, another window) is never
// removed. Under the exclusive lock of the whole file (so that no append or read of another
// program runs meanwhile) the file must still be as long as the append left it, and end in the
// same bytes; it is then cut back to where the pair began, and the cut is on the disk when the
// call returns. When the cut or its sync fails, the bytes cut off are written back, so the file
// is as it was.
//
// It keeps no state, ends nothing and shows nothing.

// Where an append of this program put its pair, and what it wrote.
struct AppendedPair {
  std::int64_t offset = 0;       // where the pair begins
  std::int64_t lengthAfter = 0;  // the file's length after the append
  std::array<std::uint8_t, 2 * kResultRecordBytes> bytes{};
};

struct ResultTakeBack {
  bool removed = false;                // false: the pair is no longer the file's last; nothing changed
  std::int64_t recordsLeft = 0;        // whole records in the file afterwards
  std::optional<ResultPair> lastPair;  // the pair now at the end, when two records or more are left
};

struct ResultTakeBackError {
  enum class Step {
    Cut,    // the cut or its sync failed; the file is as it was
    Other,  // the lock, the size or the read of the last records failed; nothing is changed
  };
  Step step = Step::Other;
  int errnoValue = 0;
  std::string text;  // "NAME: reason"
};

// Cuts `mine` off the file open for reading and writing on `fd` (`name` is for the reports)
// when it is still the file's last pair, and tells in `done` what it did; answers nothing when
// that (or leaving the file alone) is on the disk.
std::optional<ResultTakeBackError> TakeBackAppendedPair(int fd, const std::string& name, const AppendedPair& mine,
                                                        ResultTakeBack* done);
