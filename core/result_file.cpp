/*
 * Keeps one RecordFile for the whole program behind free functions, so all callers share its
 * position as well as the file. ReadResultRecords reads on from that position, while
 * ScanResultRecords starts again at record 0 and leaves it at the end.
 */
#include "core/result_file.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/record_file.h"
#include "platform/responsive.h"

namespace {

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
  // Held from the count to the read, so that both see the same file.
  const RecordFile::SharedLock lock(File());
  // With 10 records, position 7 and `most` 5, this gives 3; a position at or past the end gives 0.
  // `most` must not be negative.
  const std::int64_t count = std::clamp<std::int64_t>(File().RecordCount() - File().Position(), 0, most);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kResultRecordBytes);
  File().ReadRecords(bytes.data(), static_cast<std::size_t>(count));
  return DecodeResultFile(bytes).records;
}

std::int64_t ScanResultRecords(std::int64_t limit, const ResultRecordBlockVisitor& visit) {
  return ScanRecordFile(File(), limit, [&](std::span<const ResultRecord> block) {
    visit(block);
    // Runs after each block, while the scan still holds its shared lock.
    KeepResponsive();
  });
}

void AppendResultPairToOpenFile(const ResultRecord& first, const ResultRecord& second) {
  const auto pair = EncodeResultPair(first, second);
  File().AppendRecords(pair.data(), 2);
}
