/*
 * Reads blocks of 64 KiB until the end, so the file's size need not be known beforehand.
 */
#include "platform/whole_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/guarded_open.h"

std::string ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoText(errno);
  std::string problem;
  std::uint8_t block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    // A signal came before any byte did, so nothing is lost by reading again.
    if (got < 0 && errno == EINTR) continue;
    // Blocks read before the failure stay in `bytes`.
    if (got < 0) problem = ErrnoText(errno);
    if (got <= 0) break;
    bytes->insert(bytes->end(), block, block + got);
  }
  ::close(fd);
  return problem;
}

