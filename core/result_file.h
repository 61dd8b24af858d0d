#pragma once

#include <cstdint>
#include <string>

// The ResultFile of the current image: 12-byte ResultRecords (lnR then lnN, each a Real6) with
// no header. Records are only ever appended. These operations act on the one open ResultFile;
// each is checked and a failure ends the program with its run-time error number. Every record
// written reaches the operating system at once.
struct ResultRecord {
  double lnR = 0;
  double lnN = 0;
};

inline constexpr int kResultRecordBytes = 12;

// Creates the file empty when no entry of that name exists, otherwise opens it and moves to its
// end. Closes nothing: the caller closes the previous file first.
void OpenResultFile(const std::string& name);
bool ResultFileIsOpen();
// Closes the open file, checked.
void CloseResultFile();
// Closes the open file without checking, when the program ends after another error.
void CloseResultFileQuietly();

std::int64_t ResultRecordCount();
std::int64_t ResultFilePosition();
void SeekResultFile(std::int64_t record);
// Reads the record at the position and advances by one.
ResultRecord ReadResultRecord();
// Writes the record at the position and advances by one.
void WriteResultRecord(const ResultRecord& record);
