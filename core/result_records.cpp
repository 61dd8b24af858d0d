#include "core/result_records.h"

#include <algorithm>
#include <cmath>

#include "core/real6.h"

namespace {

constexpr std::size_t kRealBytes = std::tuple_size_v<Real6>;

}  // namespace

ResultRecordBytes EncodeResultRecord(const ResultRecord& record) {
  const Real6 lnR = EncodeReal6(record.lnR);
  const Real6 lnN = EncodeReal6(record.lnN);
  ResultRecordBytes bytes;
  std::copy(lnR.begin(), lnR.end(), bytes.begin());
  std::copy(lnN.begin(), lnN.end(), bytes.begin() + kRealBytes);
  return bytes;
}

ResultRecord DecodeResultRecord(const std::uint8_t* bytes) {
  return {DecodeReal6At(bytes), DecodeReal6At(bytes + kRealBytes)};
}

std::array<std::uint8_t, 2 * kResultRecordBytes> EncodeResultPair(const ResultRecord& first,
                                                                  const ResultRecord& second) {
  const ResultRecordBytes a = EncodeResultRecord(first);
  const ResultRecordBytes b = EncodeResultRecord(second);
  std::array<std::uint8_t, 2 * kResultRecordBytes> pair;
  std::copy(a.begin(), a.end(), pair.begin());
  std::copy(b.begin(), b.end(), pair.begin() + kResultRecordBytes);
  return pair;
}

std::size_t DecodeResultRecordsInto(std::span<const std::uint8_t> bytes, ResultRecord* out) {
  const std::size_t count = bytes.size() / kResultRecordBytes;
  const std::uint8_t* next = bytes.data();
  for (std::size_t k = 0; k < count; ++k, next += kResultRecordBytes) out[k] = DecodeResultRecord(next);
  return count;
}

DecodedResultFile DecodeResultFile(std::span<const std::uint8_t> bytes) {
  DecodedResultFile file;
  file.records.resize(bytes.size() / kResultRecordBytes);
  DecodeResultRecordsInto(bytes, file.records.data());
  file.tornBytes = bytes.size() % kResultRecordBytes;
  return file;
}

namespace {

// True when `value` is the natural logarithm of a whole number 1..most, as close as a Real6
// holds it. A Real6 keeps 40 significant bits; the old program's own logarithm may be a few
// units of the last of them off, so `value` may lie 2^-36 of itself (8 to 16 units) from the
// logarithm: far below the gap between the logarithms of two neighbouring whole numbers
// (1 / most at the top). The gap of `value` to ln w is told by that of exp(value) to w,
// relative to w (to first order the same), so that a record costs two exponentials and no
// logarithm: a file of millions is judged at the disk's speed.
bool IsLogarithmOfWhole(double value, double most) {
  if (value == 0) return true;  // ln 1, exactly: a Real6 holds 0
  // NaN fails too; 64 lies beyond every logarithm in question, and exp(64) is finite.
  if (!(value > 0) || value > 64) return false;
  const double power = std::exp(value);
  const double whole = std::floor(power + 0.5);
  if (whole < 2 || whole > most) return false;
  return std::abs(power - whole) <= whole * value * 0x1p-36;
}

bool IsZeroRecord(const ResultRecord& record) { return record.lnR == 0 && record.lnN == 0; }

}  // namespace

bool IsPlausibleRecord(const ResultRecord& record) {
  return IsLogarithmOfWhole(record.lnR, static_cast<double>(kMostPlausibleRaster)) &&
         IsLogarithmOfWhole(record.lnN, static_cast<double>(kMostPlausibleCount));
}

void ResultFileSurvey::Add(std::span<const ResultRecord> records) {
  for (const ResultRecord& record : records) {
    const bool plausible = IsPlausibleRecord(record);
    const bool zero = IsZeroRecord(record);
    if (!plausible) {
      if (firstImplausible_.size() < kNumbersKept) firstImplausible_.push_back(records_);
      ++implausible_;
    }
    if (records_ % 2 == 0) {
      openPlausible_ = plausible;
      openZero_ = zero;
    } else if (openPlausible_ && plausible && !(openZero_ && zero)) {
      measurement_ = true;
    }
    ++records_;
  }
}

bool ResultFileSurvey::HoldsAMeasurement() const {
  return measurement_ || (records_ % 2 == 1 && openPlausible_ && !openZero_);
}

bool IsAppendableResultFile(const ResultFileSurvey& survey, std::int64_t length) {
  const std::int64_t tail = length - survey.Records() * kResultRecordBytes;
  if (tail < 0 || tail >= kResultRecordBytes) return false;  // not all of it was seen
  return survey.ImplausibleRecords() == 0 && survey.Records() % 2 == 0 && (tail == 0 || survey.Records() > 0);
}
