#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/result_records.h"
#include "core/result_scan.h"
#include "platform/outcome.h"
#include "platform/record_file.h"

// A result file as the command line's dat and plot read it: only a regular file, opened at once
// (a named pipe, a device or a directory is refused without waiting), read in blocks as G reads
// it, so that a file of any size takes a bounded amount of memory, and surveyed once before
// anything is written, so that a file that is no result file is refused whole.
struct ResultFileInput {
  // Holds the descriptor and the path (Name()); its reads, which end the program, are not used.
  RecordFile file;
  ResultFileSurvey survey;    // of every whole record at the time of the survey
  std::size_t tornBytes = 0;  // bytes after the last whole record (a record cut short)
  // Why a later pass over the records failed midway, "PATH: reason"; that pass delivered no more
  // blocks. Nothing here ends the program.
  std::optional<std::string> failure;
};

// The result file a FILE argument of dat and plot names: a word (a name without a dot) names an
// image as the N command takes it, and stands for that image's result file in its folder
// (`SUN` for SUN.DAT, in any letter case) when there is one; anything else is the path itself.
std::string ResultFileOfArgument(const std::string& argument);

// Opens and surveys the file at `path`. Fails with "PATH: reason" when it cannot be opened or
// read, or when it holds records none of which makes a measurement
// ("not a result file"). A file without a whole record is an empty result file. A read that
// fails midway ends the program (ProgramEnd, program_end.h), as the later scans do.
Outcome<ResultFileInput> OpenResultFileInput(const std::string& path);

// Reads the surveyed records again in file order, in blocks (ScanRecordFile): all of them, or
// the first `limit` when it is not negative. Records appended since the survey are not read, so
// that every pass over the file sees the same records. A read that fails stops the pass and is kept
// in `input.failure`; the answer is how many records were delivered.
std::int64_t ScanSurveyed(ResultFileInput& input, std::int64_t limit, const ResultRecordBlockVisitor& visit);

// "N records hold no plausible measurement ...: 4, 5, 9" for the survey's implausible records
// (the first of them by number), or the empty text when there are none.
std::string ImplausibleRecordsText(const ResultFileSurvey& survey);

