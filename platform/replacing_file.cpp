#include "platform/replacing_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_io.h"
#include "platform/program_end.h"

namespace {

// ".NAME.XXXXXX" with every '/' of the name turned into '_', so that the temporary file is a
// hidden entry of the current directory whatever the name holds.
std::string TemporaryPattern(const std::string& name) {
  std::string pattern = "." + name + ".XXXXXX";
  std::replace(pattern.begin(), pattern.end(), '/', '_');
  return pattern;
}

// The permissions a newly created file gets: 0666 less the umask, as open(O_CREAT) would give.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& name) : name_(name) {
  // The rename needs leave of the directory only; a file that may not be written must keep its
  // bytes all the same, as it would against a plain rewrite.
  if (::faccessat(AT_FDCWD, name_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    FailWithErrno(errno, name_, errno);
  }
  std::string pattern = TemporaryPattern(name);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) FailWithErrno(errno, name_, errno);
  temporaryName_ = buffer.data();
  if (::fchmod(fd_, NewFileMode()) != 0) {
    const int failure = errno;
    Discard();
    FailWithErrno(failure, name_, failure);
  }
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Write(const void* data, std::size_t size) {
  assert(fd_ >= 0);
  if (const int failure = WriteAll(fd_, data, size); failure != 0) {
    Discard();
    FailWithErrno(kErrorWriteFailed, name_, failure);
  }
}

void ReplacingFile::Commit() {
  assert(fd_ >= 0);
  // The data must be on the disk before the new name points at it, or a crash right after the
  // rename could leave an empty file in place of the old one.
  if (::fsync(fd_) != 0) {
    const int failure = errno;
    Discard();
    FailWithErrno(kErrorWriteFailed, name_, failure);
  }
  if (const int failure = CloseDescriptor(std::exchange(fd_, -1)); failure != 0) {
    Discard();
    FailWithErrno(failure, name_, failure);
  }
  if (std::rename(temporaryName_.c_str(), name_.c_str()) != 0) {
    const int failure = errno;
    Discard();
    FailWithErrno(failure, name_, failure);
  }
  temporaryName_.clear();
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) CloseDescriptor(std::exchange(fd_, -1));
  if (!temporaryName_.empty()) {
    ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
  }
}
