#include "platform/durable_append.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ending_signals.h"
#include "platform/posix_io.h"

namespace {

// Takes (F_WRLCK, F_RDLCK) or lets go (F_UNLCK) the lock of the whole file held by this open file
// description. Where the file system keeps no locks (a network share without its lock service)
// the work goes ahead unlocked rather than never: an append still finds the real end and writes
// in one piece.
int LockWholeFile(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  for (;;) {
    if (::fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &lock) == 0) return 0;
    if (errno == ENOLCK || errno == EINVAL || errno == ENOTSUP) return 0;
    if (errno != EINTR || EndingSignalPending()) return errno;
  }
}

int SyncData(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Puts the file back as it was before an append that stored `written` bytes from `end` on: its
// old length `length`, and the bytes of a trailing part of a record (`tail`, from `end`) that
// the new records went over, as far as they did. Nothing is cut below `length`, and nothing
// that was not written over is written. Answers whether it could; nothing more can be done
// when it cannot.
bool PutBack(int fd, off_t length, off_t end, const std::vector<unsigned char>& tail, std::size_t written) {
  if (written == 0) return true;
  if (end + static_cast<off_t>(written) > length && ::ftruncate(fd, length) != 0) return false;
  const std::size_t overwritten = std::min(written, tail.size());
  if (overwritten > 0 && WriteAllAt(fd, tail.data(), overwritten, end) != 0) return false;
  return SyncData(fd) == 0;
}

}  // namespace

int LockWholeFileShared(int fd) { return LockWholeFile(fd, F_RDLCK); }
void UnlockWholeFile(int fd) { LockWholeFile(fd, F_UNLCK); }
int LockWholeFileExclusive(int fd) { return LockWholeFile(fd, F_WRLCK); }
int SyncFileData(int fd) { return SyncData(fd); }

std::optional<AppendFailure> AppendRecordsDurably(int fd, const void* data, std::size_t size, std::size_t recordSize,
                                                  AppendedAt* done, const AppendCheck& check) {
  assert(recordSize > 0 && size % recordSize == 0);
  if (const int failure = LockWholeFile(fd, F_WRLCK); failure != 0) return AppendFailure{AppendFailure::Step::Lock, failure};
  std::optional<AppendFailure> result;
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    result = AppendFailure{AppendFailure::Step::Size, errno};
  } else if (const int verdict = check ? check(fd, status.st_size) : 0; verdict != 0) {
    result = verdict == kAppendRefused ? AppendFailure{AppendFailure::Step::Refused, 0}
                                       : AppendFailure{AppendFailure::Step::Size, verdict};
  } else {
    const off_t length = status.st_size;
    const off_t end = length - length % static_cast<off_t>(recordSize);
    // The bytes of a cut-short record, kept to be put back should the write fail.
    std::vector<unsigned char> tail(static_cast<std::size_t>(length - end));
    std::size_t written = 0;
    if (const ssize_t got = ::pread(fd, tail.data(), tail.size(), end); got != static_cast<ssize_t>(tail.size())) {
      result = AppendFailure{AppendFailure::Step::Size, got < 0 ? errno : EIO};
    } else if (const int failure = WriteAllAt(fd, data, size, end, &written); failure != 0) {
      result = AppendFailure{AppendFailure::Step::Write, failure};
    } else if (const int failed = SyncData(fd); failed != 0) {
      result = AppendFailure{AppendFailure::Step::Sync, failed};
    } else if (done != nullptr) {
      *done = {static_cast<std::int64_t>(end), static_cast<std::int64_t>(end + static_cast<off_t>(size))};
    }
    if (result && result->step != AppendFailure::Step::Size) result->cutBack = PutBack(fd, length, end, tail, written);
  }
  LockWholeFile(fd, F_UNLCK);
  return result;
}

int SyncDirectoryOf(const char* path) {
  const std::string name = path;
  const std::size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const int fd = OpenRetrying(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return errno;
  int failure = 0;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  ::close(fd);
  return failure;
}
