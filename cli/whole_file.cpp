/*
 * Appends a file's bytes to the caller's vector in 64 KiB blocks and answers an empty text on
 * success, otherwise the system's error text; bytes read before a failure stay in the vector.
 */
#include "cli/whole_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::string ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string problem;
  std::uint8_t block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = std::strerror(errno);
    if (got <= 0) break;
    bytes->insert(bytes->end(), block, block + got);
  }
  ::close(fd);
  return problem;
}

