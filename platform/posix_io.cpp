#include "platform/posix_io.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_end.h"

void FailWithErrno(int code, const std::string& name, int errnoValue) {
  RuntimeError(code, name + ": " + std::strerror(errnoValue));
}

int OpenExistingFile(const std::string& name, int accessFlags) {
  int fd;
  // A named pipe would hold a plain open until some writer came, for ever when none does: it
  // is opened without waiting, and its reads then wait as those of any other file do, so that
  // a pipe without a writer reads as an empty file.
  do {
    fd = ::open(name.c_str(), accessFlags | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailWithErrno(errno, name, errno);
  struct stat status;
  int problem = 0;
  if (::fstat(fd, &status) != 0) {
    problem = errno;
  } else if (S_ISDIR(status.st_mode)) {
    problem = EISDIR;
  } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    problem = errno;
  }
  if (problem != 0) {
    ::close(fd);
    FailWithErrno(problem, name, problem);
  }
  return fd;
}

std::size_t ReadOnce(int fd, void* data, std::size_t size, const std::string& name) {
  ssize_t got;
  do {
    got = ::read(fd, data, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) FailWithErrno(errno, name, errno);
  return static_cast<std::size_t>(got);
}

std::size_t ReadUpTo(int fd, void* data, std::size_t size, const std::string& name) {
  auto* bytes = static_cast<unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = ReadOnce(fd, bytes + done, size - done, name);
    if (got == 0) break;
    done += got;
  }
  return done;
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, bytes + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int CloseDescriptor(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}
