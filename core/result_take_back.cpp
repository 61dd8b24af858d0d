#include "core/result_take_back.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/durable_append.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"

namespace {

constexpr off_t kRecordBytes = kResultRecordBytes;
constexpr off_t kPairBytes = 2 * kRecordBytes;

ResultTakeBackError Error(ResultTakeBackError::Step step, int errnoValue, const std::string& path) {
  return {step, errnoValue, path + ": " + ErrnoText(errnoValue)};
}

// Reads exactly `size` bytes at `offset`; answers 0 or the errno (EIO when the file ends early).
int ReadExactlyAt(int fd, unsigned char* data, std::size_t size, off_t offset) {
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
std::optional<ResultTakeBackError> CutLastPair(int fd, off_t length, const std::string& path, ResultTakeBack* done) {
  const off_t records = length / kRecordBytes;
  *done = {false, records, std::nullopt};
  if (records < 2) return std::nullopt;
  const off_t cutAt = (records - 2) * kRecordBytes;
  // The pair that will be the last one, then everything that goes: kept to tell the caller and
  // to be put back should the cut fail.
  const off_t keptFrom = records >= 4 ? cutAt - kPairBytes : cutAt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length - keptFrom));
  if (const int failure = ReadExactlyAt(fd, bytes.data(), bytes.size(), keptFrom); failure != 0)
    return Error(ResultTakeBackError::Step::Other, failure, path);
  if (::ftruncate(fd, cutAt) != 0) return Error(ResultTakeBackError::Step::Cut, errno, path);
  if (const int failure = SyncFileData(fd); failure != 0) {
    const unsigned char* removed = bytes.data() + (cutAt - keptFrom);
    if (WriteAllAt(fd, removed, static_cast<std::size_t>(length - cutAt), cutAt) == 0) SyncFileData(fd);
    return Error(ResultTakeBackError::Step::Cut, failure, path);
  }
  done->removed = true;
  done->recordsLeft = records - 2;
  if (records >= 4) done->lastPair = ResultPair{DecodeResultRecord(bytes.data()), DecodeResultRecord(bytes.data() + kRecordBytes)};
  return std::nullopt;
}

}  // namespace

std::optional<ResultTakeBackError> TakeBackResultPair(const std::string& path, ResultTakeBack* done) {
  // There is nothing to take back from a file that is not there, and nothing to create.
  struct stat entry;
  if (::stat(path.c_str(), &entry) != 0 && errno == ENOENT) return Error(ResultTakeBackError::Step::Open, ENOENT, path);
  const GuardedOpenResult opened = OpenRegularForUpdate(path);
  if (opened.fd < 0) return ResultTakeBackError{ResultTakeBackError::Step::Open, opened.errnoValue, path + ": " + opened.reason};
  std::optional<ResultTakeBackError> error;
  if (const int failure = LockWholeFileExclusive(opened.fd); failure != 0) {
    error = Error(ResultTakeBackError::Step::Other, failure, path);
  } else {
    struct stat status;
    if (::fstat(opened.fd, &status) != 0) {
      error = Error(ResultTakeBackError::Step::Other, errno, path);
    } else {
      error = CutLastPair(opened.fd, status.st_size, path, done);
    }
    UnlockWholeFile(opened.fd);
  }
  ::close(opened.fd);
  return error;
}
