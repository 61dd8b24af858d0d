#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/result_records.h"

// Appending measurements' pairs of records to a result file named by its path, as every writer
// of result files does it: the file is created when missing; the pairs go to the file's real
// end at the moment of writing, under an exclusive lock, so that programs (and threads)
// appending to the same file at once never write over each other's records; a cut-short record
// at the end is written over; the pairs are one write; they are on the disk (the file's data,
// and the folder's entry when the file was created) when the call returns. A file that is not
// a result file (result_file_check.h) is refused and left untouched. A write that fails or
// stores only part of the pairs puts the file back exactly as it was, so the file holds all of
// them or none, unless that fails too (the error then says what stayed). Symbolic links of
// another user are not followed (guarded_open.h).
//
// It keeps no state, ends nothing and shows nothing: it is safe on many threads at once.

struct ResultAppendError {
  enum class Step {
    Open,     // the file could not be opened or created
    Refused,  // the file is not a result file; it is as it was
    Write,    // the write or the sync of the pairs failed; the file is as it was, unless `left` says
    Other,    // the lock, the size, the read of the file or the folder's sync failed
  };
  // What of the pairs stays in the file after a failed write or sync that could not be undone.
  enum class Left {
    Nothing,   // the file is as it was
    Part,      // the write stored part of the pairs, which stays at the file's end
    Unsynced,  // all of the pairs are in the file, but their sync failed: they may not be on the disk
  };
  Step step = Step::Open;
  int errnoValue = 0;
  std::string text;  // "PATH: reason"
  Left left = Left::Nothing;

  // The failure as one sentence for the user, true to what the file holds: "the records could
  // not be appended: PATH: reason", or what stayed in the file when it could not be put back.
  std::string Report() const;
};

// The reason given for a file that is not a result file.
inline constexpr const char* kNotAResultFile = "not a result file of (ln R, ln N) pairs, left as it was";

// Appends the pairs in order, all in one write; answers nothing when they are on the disk.
std::optional<ResultAppendError> AppendResultPairs(const std::string& path, std::span<const ResultPair> pairs);

// Appends the one pair `first`, `second`.
std::optional<ResultAppendError> AppendResultPair(const std::string& path, const ResultRecord& first,
                                                  const ResultRecord& second);
