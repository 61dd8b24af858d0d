#include "platform/guarded_open.h"

#include <optional>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_io.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as many as the system follows in one path

Failure Failed(int errnoValue) { return Failure{ErrnoText(errnoValue), errnoValue}; }
Failure StrangersLink() { return Failure{kStrangersLinkReason, EACCES}; }

// Checks what was opened: a regular file passes; anything else is closed and refused.
Outcome<OpenedFile> Checked(int fd, bool created) {
  struct stat status;
  int problem = 0;
  if (::fstat(fd, &status) != 0) problem = errno;
  else if (S_ISDIR(status.st_mode)) problem = EISDIR;
  else if (!S_ISREG(status.st_mode)) problem = ESPIPE;
  if (problem != 0) {
    ::close(fd);
    return Failed(problem);
  }
  return OpenedFile{fd, created};
}

// A file descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The parts of `path` between its slashes, empty ones dropped.
std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    if (slash > from) parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  return parts;
}

// The target of the symbolic link `name` in the folder `folder`, which must be the user's own:
// answers 0, or EACCES for another user's link, or the errno of the look.
int OwnLinkTarget(int folder, const std::string& name, std::string* target, bool* strangers) {
  struct stat link;
  if (::fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISLNK(link.st_mode)) return EAGAIN;  // it changed kind meanwhile: look again
  if (link.st_uid != ::geteuid()) {
    *strangers = true;
    return EACCES;
  }
  std::vector<char> text(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
  const ssize_t got = ::readlinkat(folder, name.c_str(), text.data(), text.size());
  if (got < 0) return errno;
  if (static_cast<std::size_t>(got) == text.size()) return ENAMETOOLONG;
  target->assign(text.data(), static_cast<std::size_t>(got));
  return 0;
}

// A walk from a folder the user named to the entry that a name in it stands for, never
// following a symbolic link that is not the user's own: every link met on the way, in the last
// part of the name and in the folders and last parts of the links' targets, is looked at and
// its owner checked before the walk goes on from its target. The folder the user named is
// opened as usual. Each step opens the next folder with O_NOFOLLOW, so that a link put in the
// place of a folder meanwhile is seen as a link, not followed.
class GuardedWalk {
 public:
  explicit GuardedWalk(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    folderPath_ = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    folder_.Reset(OpenRetrying(folderPath_.empty() ? "." : folderPath_.c_str(), O_PATH | O_DIRECTORY));
    if (folder_.get() < 0) failure_ = errno;
  }

  int Failure() const { return failure_; }
  bool Strangers() const { return strangers_; }
  int Folder() const { return folder_.get(); }
  const std::string& Name() const { return name_; }
  // The entry as a path: the folder the user named, then what the links' targets added.
  std::string Path() const { return folderPath_ + name_; }
  // Whether the walk is still at the name the user gave, no link followed.
  bool AtTheGivenName() const { return links_ == 0; }

  // The entry is a symbolic link: goes on to its target, checked. False, with Failure(), when
  // it may not or cannot.
  bool FollowLink() {
    std::string target;
    const int looked = OwnLinkTarget(folder_.get(), name_, &target, &strangers_);
    if (looked == EAGAIN) return true;
    if (looked != 0) return Fail(looked);
    if (++links_ > kMostLinksFollowed) return Fail(ELOOP);
    return WalkTo(target);
  }

 private:
  bool Fail(int failure) {
    failure_ = failure;
    return false;
  }

  // Walks the folders of `target`, from the folder of the link (or the root), to its last part.
  bool WalkTo(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (target.starts_with('/')) {
      folder_.Reset(OpenRetrying("/", O_PATH | O_DIRECTORY));
      if (folder_.get() < 0) return Fail(errno);
      folderPath_ = "/";
    }
    std::deque<std::string> folders = PartsOf(slash == std::string::npos ? "" : target.substr(0, slash));
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name_.empty()) name_ = ".";  // a target that ends in '/' is a folder
    while (!folders.empty()) {
      const std::string part = folders.front();
      folders.pop_front();
      const int next = ::openat(folder_.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next >= 0) {
        folder_.Reset(next);
        folderPath_ += part + "/";
        continue;
      }
      if (errno != ELOOP && errno != ENOTDIR) return Fail(errno);
      std::string inner;
      const int looked = OwnLinkTarget(folder_.get(), part, &inner, &strangers_);
      if (looked == EAGAIN) {
        // No link: a folder that took its place meanwhile is walked into, anything else is
        // no folder.
        struct stat status;
        if (::fstatat(folder_.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
          return Fail(ENOTDIR);
        folders.push_front(part);
        continue;
      }
      if (looked != 0) return Fail(looked);
      if (++links_ > kMostLinksFollowed) return Fail(ELOOP);
      // The folder link's target takes its place; what came after it follows.
      if (inner.starts_with('/')) {
        folder_.Reset(OpenRetrying("/", O_PATH | O_DIRECTORY));
        if (folder_.get() < 0) return Fail(errno);
        folderPath_ = "/";
      }
      std::deque<std::string> innerParts = PartsOf(inner);
      folders.insert(folders.begin(), innerParts.begin(), innerParts.end());
    }
    return true;
  }

  Descriptor folder_;
  std::string folderPath_;  // "" or ending in '/'
  std::string name_;
  int links_ = 0;
  int failure_ = 0;
  bool strangers_ = false;
};

Failure FailedWalk(const GuardedWalk& walk) { return walk.Strangers() ? StrangersLink() : Failed(walk.Failure()); }

}  // namespace

Outcome<OpenedFile> OpenRegularForUpdate(const std::string& path, IfMissing ifMissing) {
  GuardedWalk walk(path);
  if (walk.Failure() != 0) return FailedWalk(walk);
  // Each round looks at the entry once more: it may appear, vanish or change kind between two
  // calls when another program works in the same folder. A named pipe must not hold the open;
  // O_NONBLOCK has no effect on a regular file.
  for (int round = 0; round < 2 * kMostLinksFollowed; ++round) {
    const int fd = ::openat(walk.Folder(), walk.Name().c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return Checked(fd, false);
    if (errno == EINTR) continue;
    if (errno == ELOOP) {  // the entry is a symbolic link
      if (!walk.FollowLink()) return FailedWalk(walk);
      continue;
    }
    // A dangling link is not created through: only the name the user gave is made.
    if (errno != ENOENT || !walk.AtTheGivenName() || ifMissing == IfMissing::Fail) return Failed(errno);
    const int createdFd = ::openat(walk.Folder(), walk.Name().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (createdFd >= 0) return Checked(createdFd, true);
    if (errno != EEXIST && errno != EINTR) return Failed(errno);
  }
  return Failed(ELOOP);
}

namespace {

// Why an entry of this kind is not read as a regular file.
Failure NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return Failed(EISDIR);
  const char* kind = S_ISFIFO(mode) ? "a named pipe" : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : S_ISSOCK(mode) ? "a socket" : "a special file";
  return Failure{std::string(kind) + ", not a regular file", ESPIPE};
}

}  // namespace

Outcome<OpenedFile> OpenRegularForReading(const std::string& path) {
  // Looked at before it is opened, since opening a device may already do something (rewind a
  // tape, hang up a line), and again through the descriptor, in case another entry took the
  // name meanwhile. O_NONBLOCK keeps a named pipe swapped in so from holding the open; a
  // regular file reads as usual with it.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return Failed(errno);
  if (!S_ISREG(status.st_mode)) return NotRegular(status.st_mode);
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return Failed(errno);
  std::optional<Failure> refused;
  if (::fstat(fd, &status) != 0) refused = Failed(errno);
  else if (!S_ISREG(status.st_mode)) refused = NotRegular(status.st_mode);
  else return OpenedFile{fd, false};
  ::close(fd);
  return *refused;
}

Outcome<std::string> ResolveOwnLinks(const std::string& path) {
  GuardedWalk walk(path);
  if (walk.Failure() != 0) return Failed(walk.Failure());
  for (int round = 0; round < 2 * kMostLinksFollowed; ++round) {
    struct stat status;
    if (::fstatat(walk.Folder(), walk.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
      return walk.Path();
    if (!walk.FollowLink()) return FailedWalk(walk);
  }
  return Failed(ELOOP);
}
