/*
 * Keeps a fuzz target's files in a temporary tree and its crash files out of it. The constructor
 * makes "work" below the base folder, and the file calls put that path before each name. EmptyWork
 * clears the directory's contents but keeps the directory, so one object serves many inputs.
 */
#include "fuzz/support/fuzz_scratch.h"

#include <filesystem>

#include "fuzz/support/fuzz_check.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

// work_ is built from base_, so base_ must stay declared first.
FuzzScratch::FuzzScratch() : base_("korva-fuzz"), work_(base_.Path() + "/work") {
  Require(fs::create_directory(work_), "the working directory can be made");
}

void FuzzScratch::WriteFile(const std::string& name, std::string_view bytes) const {
  Require(WriteWholeFile(work_ + "/" + name, bytes), "a scratch file can be written");
}

std::string FuzzScratch::ReadFile(const std::string& name) const {
  return ReadWholeFile(work_ + "/" + name).value_or("");
}

std::vector<std::string> FuzzScratch::Entries() const { return EntryNames(work_); }

bool FuzzScratch::NothingBesideWork() const { return EntryNames(base_.Path()) == std::vector<std::string>{"work"}; }

const std::string& FuzzScratch::EmptyWork() const {
  for (const auto& entry : fs::directory_iterator(work_)) fs::remove_all(entry.path());
  return work_;
}

void KeepArtifactsInStartDirectory(int* argc, char*** argv) {
  const std::string_view flags[] = {"-artifact_prefix=", "-exact_artifact_path="};
  for (int k = 1; k < *argc; ++k)
    for (std::string_view flag : flags)
      if (std::string_view((*argv)[k]).starts_with(flag)) return;
  // Both objects are static because argv points into them after the return.
  static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.push_back(prefix.data());
  // The closing null pointer is not counted in argc, which therefore rises by one only.
  arguments.push_back(nullptr);
  *argv = arguments.data();
  ++*argc;
}
