/*
 * Reads a file from its start in blocks of whole records and feeds them to a survey, whose totals
 * decide at the end whether a pair may follow. An empty file skips the loop and is judged by its
 * length alone.
 */
#include "core/result_file_check.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <unistd.h>

#include "core/result_records.h"
#include "platform/durable_append.h"

namespace {

// About 1 MiB of whole pairs: large reads run at the speed of the disk.
constexpr std::int64_t kBlockBytes = (1 << 20) / (2 * kResultRecordBytes) * (2 * kResultRecordBytes);

}  // namespace

int CheckResultFileForAppend(int fd, std::int64_t length) {
  const std::int64_t wholeBytes = length - length % kResultRecordBytes;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(wholeBytes, kBlockBytes)));
  std::vector<ResultRecord> records(bytes.size() / kResultRecordBytes);
  ResultFileSurvey survey;
  for (std::int64_t at = 0; at < wholeBytes;) {
    const auto take = static_cast<std::size_t>(std::min(wholeBytes - at, kBlockBytes));
    const ssize_t got = ::pread(fd, bytes.data(), take, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // shorter than its size under the lock: no file to judge
    // A short read may end inside a record: of 100 bytes got, 96 are used, and the next read
    // starts again at the ninth record.
    const std::size_t whole = static_cast<std::size_t>(got) / kResultRecordBytes * kResultRecordBytes;
    // Without a whole record `at` would not advance and the loop could run forever.
    if (whole == 0) return EIO;
    survey.Add({records.data(), DecodeResultRecordsInto({bytes.data(), whole}, records.data())});
    if (survey.ImplausibleRecords() > 0) return kAppendRefused;
    at += static_cast<std::int64_t>(whole);
  }
  return IsAppendableResultFile(survey, length) ? 0 : kAppendRefused;
}
