#include "core/result_records.h"

#include <algorithm>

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
