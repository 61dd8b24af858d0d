#include "platform/replacing_file.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"
#include "platform/ending_signals.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"
#include "platform/program_end.h"
#include "platform/unnamed_file.h"

namespace {

// A temporary file is named ".NAME.korva-XXXXXX", the X's being mkostemp's letters and digits:
// the marker tells it from any file of the user's, so that a stale one can be removed safely.
constexpr std::string_view kMarker = "korva-";
constexpr std::string_view kRandomSuffix = "XXXXXX";

// The folder part of a path ("" for a name in the current folder, else ending in '/') and the
// last part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The permissions a newly created file gets: 0666 less the umask, as open(O_CREAT) would give.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// True for ".SOMETHING.EXT.korva-XXXXXX" (EXT compared without regard to case, six letters or
// digits at the end): the name of a temporary file that a save of a file with the extension
// `extension` (".EXT") makes.
bool IsTemporaryName(std::string_view entry, std::string_view extension) {
  if (extension.empty() || !entry.starts_with('.')) return false;
  const std::size_t tail = 1 + kMarker.size() + kRandomSuffix.size();
  if (entry.size() < 2 + extension.size() + tail) return false;
  const std::string_view suffix = entry.substr(entry.size() - tail);
  const std::string_view random = suffix.substr(1 + kMarker.size());
  if (suffix[0] != '.' || !suffix.substr(1).starts_with(kMarker) ||
      !std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    return false;
  const std::string_view saved = entry.substr(1, entry.size() - 1 - tail);
  return EqualIgnoringCase(saved.substr(saved.size() - extension.size()), extension);
}

// Takes the lock that tells a temporary file in use from one that a killed save left: an open
// file description lock, held until the descriptor is closed, after the rename. Where the file
// system keeps no locks, nothing tells them apart; the file is then made without the lock.
void HoldInUseLock(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  [[maybe_unused]] const int held = ::fcntl(fd, F_OFD_SETLK, &lock);
}

// True when the temporary file `name` in the folder `folder` is the user's own regular file and
// no save holds its lock: its save was killed.
bool IsLeftOver(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool left = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
                    ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  ::close(fd);
  return left;
}

// Removes from `folder` the temporary files that killed saves of files with the extension of
// `base` left behind: the user's own, which no save in progress holds (a save holds its
// temporary file's lock until the rename). What cannot be removed is left.
void RemoveLeftOverTemporaryFiles(const std::string& folder, const std::string& base) {
  const std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return;
  const std::string extension = base.substr(dot);
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return;
  const int fd = ::dirfd(directory);
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(directory)) {
    if (IsTemporaryName(entry->d_name, extension) && IsLeftOver(fd, entry->d_name)) left.push_back(entry->d_name);
  }
  for (const std::string& name : left) ::unlinkat(fd, name.c_str(), 0);
  ::closedir(directory);
}

// A fresh name for a temporary file of `target` in its folder: ".BASE.korva-" and six letters
// and digits.
std::string TemporaryNameFor(const std::string& folder, const std::string& base) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::string name = folder + "." + base + "." + std::string(kMarker);
  for (std::size_t k = 0; k < kRandomSuffix.size(); ++k) name += kLetters[random() % kLetters.size()];
  return name;
}

// Gives the new file the owner and group of the old one. Only root may give a file away, but a
// user may still give it one of the user's own groups; what the user may not give stays the
// user's.
void KeepOwner(int fd, const struct stat& old) {
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

std::optional<ReplaceFailure> FileReplacement::Begin(const std::string& name) {
  assert(fd_ < 0 && temporaryName_.empty());
  const Outcome<std::string> resolved = ResolveOwnLinks(name);
  if (!resolved) return ReplaceFailure{resolved.exitCode(), resolved.reason()};
  target_ = *resolved;
  // The rename needs leave of the folder only; a file that may not be written must keep its
  // bytes all the same, as it would against a plain rewrite.
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return DiscardFor(errno, errno);
  const auto [folder, base] = SplitPath(target_);
  RemoveLeftOverTemporaryFiles(folder, base);
  // A file without a name until it is complete, where the file system makes one: a kill leaves
  // nothing. Elsewhere a named temporary file, which the next save removes should a kill leave it.
  fd_ = OpenUnnamedFile(folder, 0600);
  if (fd_ < 0) {
    if (!UnnamedFilesUnsupported(errno)) return DiscardFor(errno, errno);
    std::string pattern = folder + "." + base + "." + std::string(kMarker) + std::string(kRandomSuffix);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) return DiscardFor(errno, errno);
    temporaryName_ = buffer.data();
  }
  HoldInUseLock(fd_);

  struct stat old;
  mode_t mode = NewFileMode();
  if (::stat(target_.c_str(), &old) == 0) {
    // The owner first: a change of owner may clear the set-id bits that the mode then sets.
    KeepOwner(fd_, old);
    mode = old.st_mode & 07777;
  }
  if (::fchmod(fd_, mode) != 0) return DiscardFor(errno, errno);
  return std::nullopt;
}

std::optional<ReplaceFailure> FileReplacement::Write(const void* data, std::size_t size) {
  assert(fd_ >= 0);
  if (auto signalled = DiscardIfSignalled()) return signalled;
  if (const int failure = WriteAll(fd_, data, size); failure != 0) return DiscardFor(kErrorWriteFailed, failure);
  return DiscardIfSignalled();
}

std::optional<ReplaceFailure> FileReplacement::Commit() {
  assert(fd_ >= 0);
  // The data must be on the disk before the new name points at it, or a crash right after the
  // rename could leave an empty file in place of the old one.
  if (::fsync(fd_) != 0) return DiscardFor(kErrorWriteFailed, errno);
  // The last moment at which a signal still leaves the old file in place.
  if (auto signalled = DiscardIfSignalled()) return signalled;
  if (temporaryName_.empty()) {
    // The unnamed file takes a new name at once; over an existing file it goes through a
    // temporary name, as a link cannot replace a name.
    const int linked = LinkUnnamedFile(fd_, target_);
    if (linked == 0) return Close();
    if (linked != EEXIST) return DiscardFor(linked, linked);
    const auto [folder, base] = SplitPath(target_);
    for (int tries = 0; temporaryName_.empty(); ++tries) {
      const std::string candidate = TemporaryNameFor(folder, base);
      const int failure = LinkUnnamedFile(fd_, candidate);
      if (failure == 0) temporaryName_ = candidate;
      else if (failure != EEXIST || tries == 100) return DiscardFor(failure, failure);
    }
  }
  if (std::rename(temporaryName_.c_str(), target_.c_str()) != 0) return DiscardFor(errno, errno);
  temporaryName_.clear();
  return Close();
}

std::optional<ReplaceFailure> FileReplacement::Close() {
  // The data is on the disk and in place: the close lets the in-use lock go.
  CloseDescriptor(std::exchange(fd_, -1));
  return std::nullopt;
}

void FileReplacement::Discard() {
  if (fd_ >= 0) CloseDescriptor(std::exchange(fd_, -1));
  if (!temporaryName_.empty()) {
    ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
  }
}

ReplaceFailure FileReplacement::DiscardFor(int code, int errnoValue) {
  Discard();
  return {code, ErrnoText(errnoValue)};
}

std::optional<ReplaceFailure> FileReplacement::DiscardIfSignalled() {
  if (!EndingSignalPending()) return std::nullopt;
  Discard();
  return ReplaceFailure{0, {}, true};
}

ReplacingFile::ReplacingFile(const std::string& name) : name_(name) {
  if (const auto failure = replacement_.Begin(name)) Fail(*failure);
}

void ReplacingFile::Write(const void* data, std::size_t size) {
  if (const auto failure = replacement_.Write(data, size)) Fail(*failure);
}

void ReplacingFile::Commit() {
  if (const auto failure = replacement_.Commit()) Fail(*failure);
}

void ReplacingFile::Fail(const ReplaceFailure& failure) const {
  if (failure.signalled) EndIfSignalled();
  RuntimeError(failure.code, name_ + ": " + failure.reason);
}
