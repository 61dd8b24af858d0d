#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result_records.h"
#include "core/result_scan.h"
#include "core/result_take_back.h"

// The ResultFile of the current image, the one result file the window program holds open from
// the selection of an image to the end. These operations act on it; each is checked and a
// failure ends the program with its run-time error number. Another program (or the command
// line) may append to the same file at the same time: appends go to the file's real end, and
// what is read is whole appends only.

// Opens the file for reading and writing at its end, creating it empty when no entry of that
// name exists. A symbolic link of another user is refused (error 13). Closes nothing: the
// caller closes the previous file first.
void OpenResultFile(const std::string& name);
bool ResultFileIsOpen();
// The name the open file was opened by: its directory entry's own spelling.
const std::string& ResultFileEntryName();
// Closes the open file, checked.
void CloseResultFile();
// Closes the open file without checking, when the program ends after another error.
void CloseResultFileQuietly();

std::int64_t ResultRecordCount();
// The open file's length in bytes, a cut-short record at its end included.
std::int64_t ResultFileLength();
std::int64_t ResultFilePosition();
void SeekResultFile(std::int64_t record);

// Reads up to `most` records from the position, as far as the file's end, and advances past
// them.
std::vector<ResultRecord> ReadResultRecords(std::int64_t most);

// Reads the records from record 0 on in large blocks and hands each block, decoded, to
// `visit`, in file order: all the records the file holds, or the first `limit` of them when
// `limit` is not negative. Answers how many it read; the position is then the file's end. Long
// scans keep the window responsive (responsive.h).
std::int64_t ScanResultRecords(std::int64_t limit, const ResultRecordBlockVisitor& visit);

// Appends one measurement's pair at the file's real end and has it on the disk before it
// returns (result_append.h tells how), and answers true. A file that is not a result file
// (result_file_check.h) is left untouched, and the answer is false. A failed or short write, or
// a failed sync, ends the program with error 101 and leaves the file as it was. The position is
// then the file's end.
bool AppendResultPairToOpenFile(const ResultRecord& first, const ResultRecord& second);

// Whether a pair that this program appended to the open file, in this run, is still to be taken
// back: the file is the one it went to (by its identity, not its name), and no take-back has
// removed it.
bool HoldsOwnAppendedPair();
// Forgets the pairs this program appended, as a new run of the program starts.
void ForgetOwnAppendedPairs();
// The length the open file had when this program's last pair still to be taken back was
// appended; only when HoldsOwnAppendedPair().
std::int64_t LengthAfterOwnAppendedPair();
// Takes back the pair this program appended last to the open file, while it is still the file's
// last pair (result_take_back.h); only when HoldsOwnAppendedPair(). Once removed, the pair
// appended before it is the one to take back next. The position is then the file's end.
std::optional<ResultTakeBackError> TakeBackOwnResultPair(ResultTakeBack* done);
