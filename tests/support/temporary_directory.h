#pragma once

#include <string>

// Scratch folders for tests, benchmarks and fuzz targets.

// A fresh empty directory under the system's temporary directory (TMPDIR), named `prefix`, a
// dash and six random characters, removed with all it holds when the object goes, also when the
// test took away its owner's rights. A directory that cannot be made ends the process with a
// message: nothing could run without it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "korva");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Makes `path` the current directory while the object lives; the previous current directory
// comes back when it goes.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string previous_;
};

// A fresh temporary directory that is the current directory while the object lives; the
// previous current directory comes back and the directory is removed with all it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory() = default;
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& Path() const { return folder_.Path(); }

 private:
  ScratchFolder folder_;
  CurrentDirectory current_{folder_.Path()};
};
