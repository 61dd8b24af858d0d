#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The records of a result file: 12 bytes each, lnR then lnN, each a Real6, with no header and
// no trailer. A trailing part of fewer than 12 bytes is no record. These are pure conversions
// between records and bytes, shared by everything that reads or writes result files.
struct ResultRecord {
  double lnR = 0;
  double lnN = 0;
};

inline constexpr int kResultRecordBytes = 12;

using ResultRecordBytes = std::array<std::uint8_t, kResultRecordBytes>;

// The 12 bytes of a record as the file holds them.
ResultRecordBytes EncodeResultRecord(const ResultRecord& record);

// The record whose 12 bytes start at `bytes`. Every byte pattern is a record.
ResultRecord DecodeResultRecord(const std::uint8_t* bytes);

// The 24 bytes of one measurement's pair, written as one piece.
std::array<std::uint8_t, 2 * kResultRecordBytes> EncodeResultPair(const ResultRecord& first,
                                                                  const ResultRecord& second);

// Decodes the whole records of `bytes` into `out` (which must hold bytes.size() / 12 of them)
// and answers how many it wrote. The trailing part of a record is left alone.
std::size_t DecodeResultRecordsInto(std::span<const std::uint8_t> bytes, ResultRecord* out);

// The contents of a result file: its records in file order, and the number of bytes after the
// last whole record (0..11) that make no record.
struct DecodedResultFile {
  std::vector<ResultRecord> records;
  std::size_t tornBytes = 0;
};
DecodedResultFile DecodeResultFile(std::span<const std::uint8_t> bytes);
