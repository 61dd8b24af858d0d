#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Appending whole records to a file that other programs may append to at the same time, so that
// the records are never written over another's, never left half written, and on the disk once
// the call returns. It ends nothing and keeps no state: it is safe on many threads at once,
// each with a descriptor of its own.

// Why an append failed: the step and its errno.
struct AppendFailure {
  enum class Step { Lock, Size, Refused, Write, Sync };
  Step step = Step::Write;
  int errnoValue = 0;  // 0 for Refused
  // After a failed write or sync: whether the file could be put back as it was. When it could
  // not, what was written stays in the file (the whole records after a failed sync).
  bool cutBack = true;
};

// Where an append put its bytes: from `offset` on, the file then `lengthAfter` bytes long.
struct AppendedAt {
  std::int64_t offset = 0;
  std::int64_t lengthAfter = 0;
};

// A look at the file under the append's lock before anything is written, `length` being its
// size: answers 0 to let the append go ahead, kAppendRefused to leave the file untouched, or
// the errno of a read that failed.
using AppendCheck = std::function<int(int fd, std::int64_t length)>;
inline constexpr int kAppendRefused = -1;

// Appends the `size` bytes at `data` (whole records of `recordSize` bytes) to the regular file
// open for writing on `fd`. Under an exclusive advisory lock of the whole file (an open file
// description lock, so that two descriptors of one process exclude each other too; where the
// file system keeps no locks, the append goes ahead unlocked) it finds the file's real end,
// asks `check` (when given) whether the file may be extended, writes the bytes there with one
// write (where a trailing part of a record ends the file, they go over it, from the end of the
// last whole record), and syncs the file's data before the lock is let go. When the write fails
// or stores fewer bytes than asked, or the sync fails, the file is put back exactly as it was,
// its length and every byte, never cut below it, and the failure is answered with whether that
// succeeded. On success `done` (if given) receives where the bytes went. A lock wait that a
// signal interrupts is taken up again, unless the program has been asked to end
// (ending_signals.h).
std::optional<AppendFailure> AppendRecordsDurably(int fd, const void* data, std::size_t size, std::size_t recordSize,
                                                  AppendedAt* done = nullptr, const AppendCheck& check = {});

// Takes a shared lock of the whole file on `fd` (waiting while an append holds it), so that
// what is read meanwhile holds only whole appends; answers 0 or the errno. UnlockWholeFile lets
// either lock go.
int LockWholeFileShared(int fd);
void UnlockWholeFile(int fd);

// Takes the exclusive lock of the whole file on `fd` that an append takes (waiting while a
// reader or another append holds it), for work that changes a file others append to; answers 0
// or the errno. UnlockWholeFile lets it go.
int LockWholeFileExclusive(int fd);

// Syncs the file's data on `fd` to the disk as an append does, taken up again after a signal;
// answers 0 or the errno.
int SyncFileData(int fd);

// Makes the entry of a file just created in `path`'s directory durable: fsync of the directory.
// Answers 0 or the errno of the failure.
int SyncDirectoryOf(const char* path);
