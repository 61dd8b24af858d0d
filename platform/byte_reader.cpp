#include "platform/byte_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix_io.h"
#include "platform/program_end.h"

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}  // namespace

ByteReader::ByteReader(const std::string& name)
    : name_(name), fd_(OpenExistingFile(name, O_RDONLY)), buffer_(kBufferBytes) {}

ByteReader::~ByteReader() {
  if (fd_ >= 0) CloseDescriptor(fd_);
}

void ByteReader::ReadBytes(void* data, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    if (next_ == end_) Refill();
    const std::size_t take = std::min(size, end_ - next_);
    std::memcpy(out, buffer_.data() + next_, take);
    next_ += take;
    out += take;
    size -= take;
  }
}

void ByteReader::Close() {
  assert(fd_ >= 0);
  const int failure = CloseDescriptor(std::exchange(fd_, -1));
  if (failure != 0) FailWithErrno(failure, name_, failure);
}

// One read of at most a buffer's worth; the end of the file here means a byte was asked for
// that the file does not hold.
void ByteReader::Refill() {
  assert(fd_ >= 0);
  const std::size_t got = ReadOnce(fd_, buffer_.data(), buffer_.size(), name_);
  if (got == 0) RuntimeError(kErrorReadPastEnd, name_ + ": read past the end of the file");
  next_ = 0;
  end_ = got;
}
