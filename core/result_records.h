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

// One measurement's pair: the larger raster's record, then the smaller one's.
struct ResultPair {
  ResultRecord first;
  ResultRecord second;
};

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

// The largest raster and count a measurement can write: rasters up to 32768, and counts up to
// the pixels of the largest image the import takes (2^27), which no count of boxes exceeds.
inline constexpr std::int64_t kMostPlausibleRaster = 32768;
inline constexpr std::int64_t kMostPlausibleCount = std::int64_t{1} << 27;

// True for a record that a measurement can have written: lnR the natural logarithm of a whole
// raster 1..kMostPlausibleRaster and lnN that of a whole count 1..kMostPlausibleCount, each as
// close as a Real6 holds it (within a few units of its last place, so that the old program's
// own arithmetic passes too). The record of zeros (raster 1, count 1) is among them.
bool IsPlausibleRecord(const ResultRecord& record);

// Looks at a file's records in file order, block by block, to tell a result file from any other
// file: a result file holds at least one measurement, a pair of records (0 and 1, 2 and 3, ...;
// a last record without its partner stands alone) whose records are plausible and not both
// zeros. A file of zeros, a picture, a FITS file or random bytes holds none. Records that are not
// plausible are counted, and the numbers (from 0) of the first of them kept.
class ResultFileSurvey {
 public:
  static constexpr std::size_t kNumbersKept = 10;

  void Add(std::span<const ResultRecord> records);

  bool HoldsAMeasurement() const;
  std::int64_t Records() const { return records_; }
  std::int64_t ImplausibleRecords() const { return implausible_; }
  const std::vector<std::int64_t>& FirstImplausible() const { return firstImplausible_; }

 private:
  std::int64_t records_ = 0;
  std::int64_t implausible_ = 0;
  std::vector<std::int64_t> firstImplausible_;
  bool measurement_ = false;
  // The first record of the pair that is still open (when records_ is odd).
  bool openPlausible_ = false;
  bool openZero_ = false;
};

// True for a file of `length` bytes whose whole records `survey` has seen, all of them, when a
// measurement may be appended to it: it is empty, or whole pairs of plausible records, perhaps
// followed by a cut-short record that an interrupted write left (the append writes over it). A
// text, a picture or a file of any other program is refused, and so is a cut-short record alone.
bool IsAppendableResultFile(const ResultFileSurvey& survey, std::int64_t length);
