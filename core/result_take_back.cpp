#include "core/result_take_back.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/durable_append.h"
#include "platform/posix_io.h"

namespace {

constexpr std::int64_t kPairBytes = 2 * kResultRecordBytes;

ResultTakeBackError Error(ResultTakeBackError::Step step, int errnoValue, const std::string& name) {
  return {step, errnoValue, name + ": " + ErrnoText(errnoValue)};
}

// Reads exactly `size` bytes at `offset`; answers 0 or the errno (EIO when the file ends early).
int ReadExactlyAt(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

// The work under the lock, on a file of `length` bytes.
std::optional<ResultTakeBackError> CutOwnPair(int fd, std::int64_t length, const std::string& name, const AppendedPair& mine,
                                              ResultTakeBack* done) {
  *done = {false, length / kResultRecordBytes, std::nullopt};
  if (length != mine.lengthAfter || mine.offset < 0 || mine.offset + kPairBytes != length) return std::nullopt;
  // The pair before ours, which will be the last one, then ours: read to compare, to tell the
  // caller and to be put back should the cut fail.
  const std::int64_t from = std::max<std::int64_t>(mine.offset - kPairBytes, 0);
  std::array<std::uint8_t, 2 * kPairBytes> bytes{};
  const auto size = static_cast<std::size_t>(length - from);
  if (const int failure = ReadExactlyAt(fd, bytes.data(), size, static_cast<off_t>(from)); failure != 0)
    return Error(ResultTakeBackError::Step::Other, failure, name);
  const std::uint8_t* ours = bytes.data() + (mine.offset - from);
  if (!std::equal(mine.bytes.begin(), mine.bytes.end(), ours)) return std::nullopt;  // another's pair took its place
  if (::ftruncate(fd, static_cast<off_t>(mine.offset)) != 0) return Error(ResultTakeBackError::Step::Cut, errno, name);
  if (const int failure = SyncFileData(fd); failure != 0) {
    if (WriteAllAt(fd, ours, mine.bytes.size(), static_cast<off_t>(mine.offset)) == 0) SyncFileData(fd);
    return Error(ResultTakeBackError::Step::Cut, failure, name);
  }
  done->removed = true;
  done->recordsLeft = mine.offset / kResultRecordBytes;
  if (mine.offset >= kPairBytes)
    done->lastPair = ResultPair{DecodeResultRecord(bytes.data()), DecodeResultRecord(bytes.data() + kResultRecordBytes)};
  return std::nullopt;
}

}  // namespace

std::optional<ResultTakeBackError> TakeBackAppendedPair(int fd, const std::string& name, const AppendedPair& mine,
                                                        ResultTakeBack* done) {
  if (const int failure = LockWholeFileExclusive(fd); failure != 0) return Error(ResultTakeBackError::Step::Other, failure, name);
  std::optional<ResultTakeBackError> error;
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    error = Error(ResultTakeBackError::Step::Other, errno, name);
  } else {
    error = CutOwnPair(fd, status.st_size, name, mine, done);
  }
  UnlockWholeFile(fd);
  return error;
}
