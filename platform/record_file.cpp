/*
 * Keeps a descriptor's offset and a record number in step: Seek sets both, reads advance both by
 * whole records, and an append finishes with a Seek to the new end. Failures are thrown as
 * ProgramEnd, so a RecordFile that goes out of scope on the way still closes its descriptor. A
 * refused append is the exception: it is an answer to the caller, not an error.
 */
#include "platform/record_file.h"

#include <cassert>
#include <cerrno>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/durable_append.h"
#include "platform/ending_signals.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"
#include "platform/program_end.h"

RecordFile::RecordFile(int fd, std::string name, std::size_t recordSize)
    : fd_(fd), name_(std::move(name)), recordSize_(recordSize) {
  assert(recordSize > 0);
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      recordSize_(other.recordSize_),
      position_(std::exchange(other.position_, 0)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    recordSize_ = other.recordSize_;
    position_ = std::exchange(other.position_, 0);
  }
  return *this;
}

RecordFile::~RecordFile() { CloseQuietly(); }

RecordFile RecordFile::Open(const std::string& name, std::size_t recordSize) {
  return RecordFile(OpenExistingFile(name, O_RDONLY), name, recordSize);
}

RecordFile RecordFile::Adopt(int fd, std::string name, std::size_t recordSize) {
  assert(fd >= 0);
  return RecordFile(fd, std::move(name), recordSize);
}

RecordFile RecordFile::OpenForUpdate(const std::string& name, std::size_t recordSize) {
  const Outcome<OpenedFile> opened = OpenRegularForUpdate(name);
  if (!opened) RuntimeError(opened.exitCode(), name + ": " + opened.reason());
  // Owns the descriptor before the folder is synced, so that a failing sync, which throws, still
  // closes it.
  RecordFile file(opened->fd, name, recordSize);
  if (opened->created) {
    if (const int failure = SyncDirectoryOf(name.c_str()); failure != 0) FailWithErrno(failure, name, failure);
  }
  return file;
}

std::int64_t RecordFile::RecordCount() const {
  assert(IsOpen());
  struct stat status;
  if (::fstat(fd_, &status) != 0) FailWithErrno(errno, name_, errno);
  // The division drops a cut-short record: 40 bytes in records of 16 count as 2.
  return static_cast<std::int64_t>(status.st_size) / static_cast<std::int64_t>(recordSize_);
}

void RecordFile::Seek(std::int64_t record) {
  assert(IsOpen());
  const auto size = static_cast<std::int64_t>(recordSize_);
  // Dividing the limit instead of multiplying the record keeps the check itself from overflowing.
  // A record beyond the end of the file passes here; reading there then fails.
  if (record < 0 || record > std::numeric_limits<off_t>::max() / size) {
    FailWithErrno(EINVAL, name_, EINVAL);
  }
  if (::lseek(fd_, static_cast<off_t>(record * size), SEEK_SET) < 0) {
    FailWithErrno(errno, name_, errno);
  }
  position_ = record;
}

void RecordFile::Read(void* record) {
  assert(IsOpen());
  if (ReadUpTo(fd_, record, recordSize_, name_) < recordSize_) {
    RuntimeError(kErrorReadPastEnd, name_ + ": read past the end of the file");
  }
  ++position_;
}

void RecordFile::ReadRecords(void* records, std::size_t count) {
  assert(IsOpen());
  if (ReadUpTo(fd_, records, count * recordSize_, name_) < count * recordSize_) {
    RuntimeError(kErrorReadPastEnd, name_ + ": read past the end of the file");
  }
  position_ += static_cast<std::int64_t>(count);
}

std::optional<AppendedAt> RecordFile::AppendRecords(const void* records, std::size_t count, const AppendCheck& check) {
  assert(IsOpen());
  AppendedAt done;
  if (const auto failure = AppendRecordsDurably(fd_, records, count * recordSize_, recordSize_, &done, check)) {
    // Returns before the Seek below, so a refusal leaves the position as it was.
    if (failure->step == AppendFailure::Step::Refused) return std::nullopt;
    EndIfSignalled();  // a lock wait given up for a signal
    // A failed write or sync reports 101 with the system's text; failures of other steps report
    // their errno as the code too.
    const bool written = failure->step == AppendFailure::Step::Write || failure->step == AppendFailure::Step::Sync;
    FailWithErrno(written ? kErrorWriteFailed : failure->errnoValue, name_, failure->errnoValue);
  }
  // For example, a length of 48 with records of 16 puts the position at record 3.
  Seek(done.lengthAfter / static_cast<std::int64_t>(recordSize_));
  return done;
}

// Borrows the file's descriptor without owning it: the file must stay open until the lock is
// destroyed.
RecordFile::SharedLock::SharedLock(const RecordFile& file) : fd_(file.fd_) {
  assert(file.IsOpen());
  if (const int failure = LockWholeFileShared(fd_); failure != 0) {
    EndIfSignalled();
    FailWithErrno(failure, file.name_, failure);
  }
}

RecordFile::SharedLock::~SharedLock() { UnlockWholeFile(fd_); }

void RecordFile::Close() {
  assert(IsOpen());
  // The member becomes -1 before a failure can throw, so the destructor does not close the same
  // number again.
  const int failure = CloseDescriptor(std::exchange(fd_, -1));
  if (failure != 0) FailWithErrno(failure, name_, failure);
}

void RecordFile::CloseQuietly() {
  if (IsOpen()) CloseDescriptor(std::exchange(fd_, -1));
}
