/*
 * Keeps one result file open for the whole program and passes positions, reads and appends on to
 * it. An append also remembers the pair's place and bytes, under the file's device and inode, so
 * that a take-back can later cut off the newest pair. LengthAfterOwnAppendedPair and
 * TakeBackOwnResultPair use the last remembered pair without a test, so HoldsOwnAppendedPair has
 * to be true first.
 */
#include "core/result_file.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

#include "core/result_file_check.h"
#include "platform/directory.h"
#include "platform/posix_io.h"
#include "platform/record_file.h"
#include "platform/responsive.h"

namespace {

RecordFile& File() {
  static RecordFile file;
  return file;
}

// The file a device and inode stand for, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct stat StatusOfOpenFile() {
  struct stat status;
  if (::fstat(File().Descriptor(), &status) != 0) FailWithErrno(errno, File().Name(), errno);
  return status;
}

FileIdentity IdentityOfOpenFile() {
  const struct stat status = StatusOfOpenFile();
  return {status.st_dev, status.st_ino};
}

// The pairs this program appended in this run and has not taken back, the last one last, and the
// file they went to. Selecting another image keeps them: its own result file is another file,
// and coming back to this one finds them again.
struct OwnPairs {
  FileIdentity file;
  std::vector<AppendedPair> pairs;
};

OwnPairs& Own() {
  static OwnPairs own;
  return own;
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
std::int64_t ResultFileLength() { return StatusOfOpenFile().st_size; }
std::int64_t ResultFilePosition() { return File().Position(); }
void SeekResultFile(std::int64_t record) { File().Seek(record); }

std::vector<ResultRecord> ReadResultRecords(std::int64_t most) {
  const RecordFile::SharedLock lock(File());
  // Count and read share the lock, so no take-back shortens the file between them. With 10
  // records, position 7 and `most` 5 this gives 3; a position past the end gives 0. `most` must
  // not be negative.
  const std::int64_t count = std::clamp<std::int64_t>(File().RecordCount() - File().Position(), 0, most);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kResultRecordBytes);
  File().ReadRecords(bytes.data(), static_cast<std::size_t>(count));
  return DecodeResultFile(bytes).records;
}

std::int64_t ScanResultRecords(std::int64_t limit, const ResultRecordBlockVisitor& visit) {
  return ScanRecordFile(File(), limit, [&](std::span<const ResultRecord> block) {
    visit(block);
    KeepResponsive();
  });
}

bool AppendResultPairToOpenFile(const ResultRecord& first, const ResultRecord& second) {
  const auto pair = EncodeResultPair(first, second);
  const std::optional<AppendedAt> done = File().AppendRecords(pair.data(), 2, CheckResultFileForAppend);
  if (!done) return false;
  const FileIdentity file = IdentityOfOpenFile();
  // Only one file's pairs are kept: an append to a second file drops those of the first.
  if (!(Own().file == file)) Own() = {file, {}};
  // On a file of 48 bytes, two appends remember offsets 48 and 72 and lengths 72 and 96. Taking
  // back the second leaves 72 bytes, the very length the first needs to be taken back in turn.
  Own().pairs.push_back({done->offset, done->lengthAfter, pair});
  return true;
}

// The test for pairs comes first, so that without them the file's status is not asked for.
bool HoldsOwnAppendedPair() { return !Own().pairs.empty() && Own().file == IdentityOfOpenFile(); }

void ForgetOwnAppendedPairs() { Own() = {}; }

std::int64_t LengthAfterOwnAppendedPair() { return Own().pairs.back().lengthAfter; }

std::optional<ResultTakeBackError> TakeBackOwnResultPair(ResultTakeBack* done) {
  auto error = TakeBackAppendedPair(File().Descriptor(), File().Name(), Own().pairs.back(), done);
  // A pair that was not removed stays remembered.
  if (!error && done->removed) Own().pairs.pop_back();
  // After a cut the old position could lie beyond the new end.
  File().Seek(File().RecordCount());
  return error;
}
