#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file of fixed-size records in the current directory. Every operation is checked at once;
// a failure ends the program with its run-time error number (program_end.h). Writes go to the
// operating system as they are made: nothing is buffered in the program.
class RecordFile {
 public:
  enum class Access { ReadOnly, ReadWrite };

  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Closes an open file without checking; the checked way is Close().
  ~RecordFile();

  // Opens an existing file, positioned at record 0. A directory cannot be opened.
  static RecordFile Open(const std::string& name, std::size_t recordSize, Access access);
  // Creates the file, or empties it, open for reading and writing at record 0.
  static RecordFile Create(const std::string& name, std::size_t recordSize);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }

  // Whole records in the file; a trailing part of a record does not count.
  std::int64_t RecordCount() const;
  std::int64_t Position() const { return position_; }
  void Seek(std::int64_t record);
  // Reads the record at the position into `record` and advances; a record that the file does
  // not hold whole is a read past the end (error 100).
  void Read(void* record);
  // Writes one record at the position and advances; a failed or short write is error 101.
  void Write(const void* record);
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
