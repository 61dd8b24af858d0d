#include "platform/guarded_open.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_io.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as many as the system follows in one path

GuardedOpenResult Failed(int errnoValue) { return {-1, false, errnoValue, ErrnoText(errnoValue)}; }
GuardedOpenResult StrangersLink() { return {-1, false, EACCES, kStrangersLinkReason}; }

// Checks what was opened: a regular file passes; anything else is closed and refused.
GuardedOpenResult Checked(int fd, bool created) {
  struct stat status;
  int problem = 0;
  if (::fstat(fd, &status) != 0) problem = errno;
  else if (S_ISDIR(status.st_mode)) problem = EISDIR;
  else if (!S_ISREG(status.st_mode)) problem = ESPIPE;
  if (problem != 0) {
    ::close(fd);
    return Failed(problem);
  }
  return {fd, created, 0, {}};
}

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens through the link `path`, which must be the user's own before and after the open, so
// that a link swapped in meanwhile is not taken for it.
GuardedOpenResult OpenThroughOwnLink(const char* path, const struct stat& link) {
  if (link.st_uid != ::geteuid()) return StrangersLink();
  // A named pipe must not hold the open; O_NONBLOCK has no effect on a regular file.
  const int fd = OpenRetrying(path, O_RDWR | O_NONBLOCK);
  if (fd < 0) return Failed(errno);
  struct stat after;
  if (::lstat(path, &after) != 0 || !SameEntry(link, after)) {
    ::close(fd);
    return StrangersLink();
  }
  return Checked(fd, false);
}

}  // namespace

GuardedOpenResult OpenRegularForUpdate(const std::string& path) {
  const char* name = path.c_str();
  // Each round looks at the entry once more: it may appear, vanish or change kind between two
  // calls when another program works in the same folder.
  for (int round = 0; round < kMostLinksFollowed; ++round) {
    const int fd = OpenRetrying(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) return Checked(fd, false);
    if (errno == ELOOP) {  // the entry is a symbolic link
      struct stat link;
      if (::lstat(name, &link) != 0) continue;
      if (!S_ISLNK(link.st_mode)) continue;
      return OpenThroughOwnLink(name, link);
    }
    if (errno != ENOENT) return Failed(errno);
    const int createdFd = OpenRetrying(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (createdFd >= 0) return Checked(createdFd, true);
    if (errno != EEXIST) return Failed(errno);
  }
  return Failed(ELOOP);
}

namespace {

// Why an entry of this kind is not read as a regular file.
GuardedOpenResult NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return Failed(EISDIR);
  const char* kind = S_ISFIFO(mode) ? "a named pipe" : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : S_ISSOCK(mode) ? "a socket" : "a special file";
  return {-1, false, ESPIPE, std::string(kind) + ", not a regular file"};
}

}  // namespace

GuardedOpenResult OpenRegularForReading(const std::string& path) {
  // Looked at before it is opened, since opening a device may already do something (rewind a
  // tape, hang up a line), and again through the descriptor, in case another entry took the
  // name meanwhile. O_NONBLOCK keeps a named pipe swapped in so from holding the open; a
  // regular file reads as usual with it.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return Failed(errno);
  if (!S_ISREG(status.st_mode)) return NotRegular(status.st_mode);
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return Failed(errno);
  GuardedOpenResult refused;
  if (::fstat(fd, &status) != 0) refused = Failed(errno);
  else if (!S_ISREG(status.st_mode)) refused = NotRegular(status.st_mode);
  else return {fd, false, 0, {}};
  ::close(fd);
  return refused;
}

LinkResolution ResolveOwnLinks(const std::string& path) {
  std::string current = path;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {current, 0, {}};
    if (status.st_uid != ::geteuid()) return {current, EACCES, kStrangersLinkReason};
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t got = ::readlink(current.c_str(), target.data(), target.size());
    if (got < 0) return {current, errno, ErrnoText(errno)};
    if (static_cast<std::size_t>(got) == target.size()) return {current, ENAMETOOLONG, ErrnoText(ENAMETOOLONG)};
    const std::string link(target.data(), static_cast<std::size_t>(got));
    const std::size_t slash = current.rfind('/');
    current = link.starts_with('/') || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
  }
  return {current, ELOOP, ErrnoText(ELOOP)};
}
