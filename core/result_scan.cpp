/*
 * Reads a record file from its start through two buffers, one of raw bytes and one of decoded
 * records, which every block reuses. The span given to `visit` is therefore good only during that
 * call.
 */
#include "core/result_scan.h"

#include <algorithm>
#include <vector>

#include "platform/record_file.h"

namespace {

// A block of about 1 MiB of whole records: large reads run at the speed of the disk.
constexpr std::int64_t kScanBlockRecords = (1 << 20) / kResultRecordBytes;

}  // namespace

std::int64_t ScanRecordFile(RecordFile& file, std::int64_t limit, const ResultRecordBlockVisitor& visit) {
  const RecordFile::SharedLock lock(file);
  const std::int64_t count = file.RecordCount();
  const std::int64_t wanted = limit < 0 ? count : std::min(limit, count);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(wanted, kScanBlockRecords)) * kResultRecordBytes);
  std::vector<ResultRecord> records(bytes.size() / kResultRecordBytes);
  file.Seek(0);
  for (std::int64_t done = 0; done < wanted;) {
    // A full block is 87381 records, so 200000 records come as 87381, 87381 and 25238.
    const auto take = static_cast<std::size_t>(std::min(wanted - done, kScanBlockRecords));
    file.ReadRecords(bytes.data(), take);
    DecodeResultRecordsInto(std::span(bytes.data(), take * kResultRecordBytes), records.data());
    visit(std::span<const ResultRecord>(records.data(), take));
    done += static_cast<std::int64_t>(take);
  }
  // Needed when `limit` stopped the reading before the last record.
  file.Seek(count);
  return wanted;
}
