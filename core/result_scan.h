#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/result_records.h"

class RecordFile;

// Reading the records of a result file in large blocks, decoded where they lie: a file of any
// size is read at the disk's speed in a bounded amount of memory. The window's G and L read the
// open ResultFile so (result_file.h), and the command line's dat and plot a file of their own.

using ResultRecordBlockVisitor = std::function<void(std::span<const ResultRecord>)>;

// Reads the records of `file` (of 12-byte records) from record 0 on, under a shared lock so
// that no append lands meanwhile, in blocks of about 1 MiB, and hands each block, decoded, to
// `visit`, in file order: all the records the file holds, or the first `limit` of them when
// `limit` is not negative. Answers how many it read; the position is then the file's end. A
// failing read ends the program as every RecordFile failure does.
std::int64_t ScanRecordFile(RecordFile& file, std::int64_t limit, const ResultRecordBlockVisitor& visit);
