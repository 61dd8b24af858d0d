#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads an existing file byte by byte through a buffer. Each read is checked: a byte beyond the
// end of the file ends the program with error 100, any other failure with its errno.
class ByteReader {
 public:
  explicit ByteReader(const std::string& name);
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  std::uint8_t ReadByte() {
    if (next_ == end_) Refill();
    return buffer_[next_++];
  }
  // Reads `size` bytes; all of them must be in the file.
  void ReadBytes(void* data, std::size_t size);
  // Closes the file; a failing close ends the program.
  void Close();

 private:
  void Refill();

  std::string name_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};
