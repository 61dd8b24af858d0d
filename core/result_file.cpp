#include "core/result_file.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/record_file.h"
#include "platform/responsive.h"

namespace {

// A block of about 1 MiB of whole records: large reads run at the speed of the disk.
constexpr std::int64_t kScanBlockRecords = (1 << 20) / kResultRecordBytes;

RecordFile& File() {
  static RecordFile file;
  return file;
}

}  // namespace

void OpenResultFile(const std::string& name) {
  File() = RecordFile::OpenForUpdate(FindEntry(name).value_or(name), kResultRecordBytes);
  File().Seek(File().RecordCount());
}

bool ResultFileIsOpen() { return File().IsOpen(); }
const std::string& ResultFileEntryName() { return File().Name(); }
void CloseResultFile() { File().Close(); }
void CloseResultFileQuietly() { File().CloseQuietly(); }
std::int64_t ResultRecordCount() { return File().RecordCount(); }
std::int64_t ResultFilePosition() { return File().Position(); }
void SeekResultFile(std::int64_t record) { File().Seek(record); }

std::vector<ResultRecord> ReadResultRecords(std::int64_t most) {
  const RecordFile::SharedLock lock(File());
  const std::int64_t count = std::clamp<std::int64_t>(File().RecordCount() - File().Position(), 0, most);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kResultRecordBytes);
  File().ReadRecords(bytes.data(), static_cast<std::size_t>(count));
  return DecodeResultFile(bytes).records;
}

std::int64_t ScanResultRecords(std::int64_t limit, const ResultRecordBlockVisitor& visit) {
  const RecordFile::SharedLock lock(File());
  const std::int64_t count = File().RecordCount();
  const std::int64_t wanted = limit < 0 ? count : std::min(limit, count);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(wanted, kScanBlockRecords)) * kResultRecordBytes);
  std::vector<ResultRecord> records(bytes.size() / kResultRecordBytes);
  File().Seek(0);
  for (std::int64_t done = 0; done < wanted;) {
    const auto take = static_cast<std::size_t>(std::min(wanted - done, kScanBlockRecords));
    File().ReadRecords(bytes.data(), take);
    DecodeResultRecordsInto(std::span(bytes.data(), take * kResultRecordBytes), records.data());
    visit(std::span<const ResultRecord>(records.data(), take));
    done += static_cast<std::int64_t>(take);
    KeepResponsive();
  }
  File().Seek(count);
  return wanted;
}

void AppendResultPairToOpenFile(const ResultRecord& first, const ResultRecord& second) {
  const auto pair = EncodeResultPair(first, second);
  File().AppendRecords(pair.data(), 2);
}
