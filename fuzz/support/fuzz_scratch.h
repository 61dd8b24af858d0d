#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temporary_directory.h"

// The directory a fuzz target works in: a fresh temporary directory with one subdirectory,
// "work", where the program runs. The program must create nothing beside "work", so an escape
// through a relative name shows in the parent. The whole tree goes when the object does.
class FuzzScratch {
 public:
  FuzzScratch();
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;

  // Writes a file in the working directory.
  void WriteFile(const std::string& name, std::string_view bytes) const;
  // The whole content of a file of the working directory; empty when it cannot be read.
  std::string ReadFile(const std::string& name) const;
  // The names in the working directory, in byte order.
  std::vector<std::string> Entries() const;
  // True when the parent holds nothing but the working directory.
  bool NothingBesideWork() const;

  // Removes everything from the working directory; answers its path.
  const std::string& EmptyWork() const;

 private:
  ScratchFolder base_;
  std::string work_;
};

// One input's stay in the scratch directory: the working directory is emptied and made the
// current directory, and the previous current directory comes back when the object goes, so
// that libFuzzer finds its corpus where it left it.
class ScratchVisit {
 public:
  explicit ScratchVisit(const FuzzScratch& scratch) : current_(scratch.EmptyWork()) {}
  ScratchVisit(const ScratchVisit&) = delete;
  ScratchVisit& operator=(const ScratchVisit&) = delete;

 private:
  CurrentDirectory current_;
};

// For LLVMFuzzerInitialize: unless the command line names where crash files go, they go to the
// directory the fuzzer was started in, not to the scratch directory a crash happens in.
void KeepArtifactsInStartDirectory(int* argc, char*** argv);
