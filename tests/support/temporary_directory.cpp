/*
 * Owns temporary directories and the process-wide current directory, with each constructor's
 * change undone by the matching destructor.
 */
#include "tests/support/temporary_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a scratch directory %s: %s\n", pattern.c_str(), std::strerror(errno));
    std::abort();
  }
  // mkdtemp has overwritten the six X's in place, so the pattern now holds the real name.
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Removing entries needs write and search rights on their directory; the error code keeps the
  // destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

CurrentDirectory::CurrentDirectory(const std::string& path) : previous_(fs::current_path().string()) {
  fs::current_path(path);
}

CurrentDirectory::~CurrentDirectory() { fs::current_path(previous_); }
