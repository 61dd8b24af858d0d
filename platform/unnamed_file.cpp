#include "platform/unnamed_file.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix_io.h"

int OpenUnnamedFile(const std::string& folder, mode_t mode) {
  return OpenRetrying(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR, mode);
}

bool UnnamedFilesUnsupported(int errnoValue) {
  // EISDIR: a kernel or C library that knows no O_TMPFILE takes it for O_DIRECTORY.
  return errnoValue == EOPNOTSUPP || errnoValue == EISDIR || errnoValue == EINVAL || errnoValue == ENOSYS;
}

int LinkUnnamedFile(int fd, const std::string& path) {
  // Through the descriptor's entry in /proc, which any user may link from; where /proc is not
  // mounted, AT_EMPTY_PATH, which needs a privilege that root has.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return errno;
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}
