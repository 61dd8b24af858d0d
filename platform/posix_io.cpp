#include "platform/posix_io.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_end.h"
#include "platform/responsive.h"

namespace {

constexpr int kSlowReadPollMs = 16;

}  // namespace

std::string ErrnoText(int errnoValue) {
  char buffer[256];
  // The GNU strerror_r answers a pointer to the text, which need not be the buffer.
  return ::strerror_r(errnoValue, buffer, sizeof buffer);
}

void FailWithErrno(int code, const std::string& name, int errnoValue) {
  RuntimeError(code, name + ": " + ErrnoText(errnoValue));
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenExistingFile(const std::string& name, int accessFlags) {
  // A named pipe would hold a plain open until some writer came, for ever when none does: it
  // is opened without waiting, and stays so, so that a pipe without a writer reads as an empty
  // file and a read that must wait for a slow writer waits in ReadOnce, where the program stays
  // responsive. A regular file never makes a read wait on its writer: it is read plainly.
  const int fd = OpenRetrying(name.c_str(), accessFlags | O_NONBLOCK);
  if (fd < 0) FailWithErrno(errno, name, errno);
  struct stat status;
  int problem = 0;
  if (::fstat(fd, &status) != 0) {
    problem = errno;
  } else if (S_ISDIR(status.st_mode)) {
    problem = EISDIR;
  } else if (S_ISREG(status.st_mode)) {
    if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
      problem = errno;
  }
  if (problem != 0) {
    ::close(fd);
    FailWithErrno(problem, name, problem);
  }
  return fd;
}

std::size_t ReadOnce(int fd, void* data, std::size_t size, const std::string& name) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN) {
      // A pipe whose writer has nothing yet: wait a little for it, then look after the window
      // and the signals, and try again.
      pollfd ready = {fd, POLLIN, 0};
      ::poll(&ready, 1, kSlowReadPollMs);
    } else if (errno != EINTR) {
      FailWithErrno(errno, name, errno);
    }
    KeepResponsive();
  }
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

namespace {

// Repeats `put` (a write of `size - done` bytes from `bytes + done`) until every byte is stored;
// `done` ends as the number stored.
template <typename Put>
int PutAll(const void* data, std::size_t size, std::size_t& done, Put put) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  done = 0;
  while (done < size) {
    const ssize_t stored = put(bytes + done, size - done, done);
    if (stored < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (stored == 0) return ENOSPC;
    done += static_cast<std::size_t>(stored);
  }
  return 0;
}

}  // namespace

int WriteAll(int fd, const void* data, std::size_t size) {
  std::size_t done = 0;
  return PutAll(data, size, done, [fd](const unsigned char* from, std::size_t count, std::size_t) {
    return ::write(fd, from, count);
  });
}

int WriteAllAt(int fd, const void* data, std::size_t size, off_t offset, std::size_t* written) {
  std::size_t done = 0;
  const int failure = PutAll(data, size, done, [fd, offset](const unsigned char* from, std::size_t count, std::size_t at) {
    return ::pwrite(fd, from, count, offset + static_cast<off_t>(at));
  });
  if (written != nullptr) *written = done;
  return failure;
}

int CloseDescriptor(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}
