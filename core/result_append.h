#pragma once

#include <optional>
#include <string>

#include "core/result_records.h"

// Appending one measurement's pair of records to a result file named by its path, as every
// writer of result files does it: the file is created when missing; the pair goes to the file's
// real end at the moment of writing, under an exclusive lock, so that programs (and threads)
// appending to the same file at once never write over each other's records; a cut-short record
// at the end is written over; the pair is one write; it is on the disk (the file's data, and
// the folder's entry when the file was created) when the call returns. A write that fails or
// stores only part of the pair cuts the file back to what it was, so the file always holds
// whole pairs, unless that cut-back fails too (the error then says what stayed). A symbolic link
// of another user is not followed (guarded_open.h).
//
// It keeps no state, ends nothing and shows nothing: it is safe on many threads at once.

struct ResultAppendError {
  enum class Step {
    Open,   // the file could not be opened or created
    Write,  // the write or the sync of the pair failed; the file is as it was, unless `left` says
    Other,  // the lock, the size or the folder's sync failed
  };
  // What of the pair stays in the file after a failed write or sync that could not be cut back.
  enum class Left {
    Nothing,   // the file is as it was
    Part,      // the write stored part of the pair, which stays at the file's end
    Unsynced,  // the whole pair is in the file, but its sync failed: it may not be on the disk
  };
  Step step = Step::Open;
  int errnoValue = 0;
  std::string text;  // "PATH: reason"
  Left left = Left::Nothing;

  // The failure as one sentence for the user, true to what the file holds: "the records could
  // not be appended: PATH: reason", or what stayed in the file when it could not be put back.
  std::string Report() const;
};

// Appends `first` then `second`; answers nothing when the pair is on the disk.
std::optional<ResultAppendError> AppendResultPair(const std::string& path, const ResultRecord& first,
                                                  const ResultRecord& second);
