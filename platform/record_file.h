#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/durable_append.h"

// A file of fixed-size records in the current directory. Every operation is checked at once;
// a failure ends the program with its run-time error number (program_end.h). Records are
// appended durably (durable_append.h): at the file's real end, whole, and on the disk when the
// call returns.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Closes an open file without checking; the checked way is Close().
  ~RecordFile();

  // Opens an existing file for reading, positioned at record 0. A directory cannot be opened.
  static RecordFile Open(const std::string& name, std::size_t recordSize);
  // Opens the regular file for reading and writing at record 0, creating it empty when no entry
  // of that name exists (the folder's entry is then synced to the disk). An existing file keeps
  // its records. A symbolic link of another user is refused with EACCES (guarded_open.h).
  static RecordFile OpenForUpdate(const std::string& name, std::size_t recordSize);
  // Takes over the descriptor `fd` of a file opened elsewhere (guarded_open.h), positioned at
  // record 0; `name` is for the reports.
  static RecordFile Adopt(int fd, std::string name, std::size_t recordSize);

  bool IsOpen() const { return fd_ >= 0; }
  // The open descriptor, for work under the file's lock that goes beyond records (durable_append.h).
  int Descriptor() const { return fd_; }
  const std::string& Name() const { return name_; }

  // Whole records in the file; a trailing part of a record does not count.
  std::int64_t RecordCount() const;
  std::int64_t Position() const { return position_; }
  void Seek(std::int64_t record);
  // Reads the record at the position into `record` and advances; a record that the file does
  // not hold whole is a read past the end (error 100).
  void Read(void* record);
  // Reads `count` records at the position into `records` with as few reads as the system
  // allows, and advances; they must all be in the file (error 100 otherwise).
  void ReadRecords(void* records, std::size_t count);
  // Appends `count` records at the file's real end as one write, with a cut-short record at the
  // end written over, and syncs them to the disk (durable_append.h); the position is then the
  // end. A failed or short write, or a failed sync, is error 101 and leaves the file as it was;
  // a failing lock or size is its errno. `check` (when given) looks at the file under the lock
  // first (durable_append.h); when it refuses, nothing is written and the answer is empty.
  // Answers where the records went.
  std::optional<AppendedAt> AppendRecords(const void* records, std::size_t count, const AppendCheck& check = {});
  // Holds a shared lock of the whole file while it lives, so that no durable append runs
  // meanwhile: what is read then is whole appends only.
  class SharedLock {
   public:
    explicit SharedLock(const RecordFile& file);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

   private:
    int fd_;
  };
  // Closes the file; a failing close ends the program.
  void Close();
  // Closes the file without checking, for the ending of the program after another error.
  void CloseQuietly();

 private:
  RecordFile(int fd, std::string name, std::size_t recordSize);

  int fd_ = -1;
  std::string name_;
  std::size_t recordSize_ = 1;
  std::int64_t position_ = 0;
};
