#pragma once

#include <cstdint>

// Telling, before a measurement is appended, whether the file it goes to is a result file
// (IsAppendableResultFile, result_records.h): a file that only shares the name, a text or a
// picture called NAME.DAT, is never written into.

// Reads the `length` bytes of the file open on `fd` in large blocks, from its start, and answers
// as an append's check does (durable_append.h): 0 for a result file, kAppendRefused for any other
// file, or the errno of a read that failed. It stops at the first record that no measurement
// can have written. Run under the append's lock, so that no other writer changes the file
// between the look and the write.
int CheckResultFileForAppend(int fd, std::int64_t length);
