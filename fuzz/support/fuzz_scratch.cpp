#include "fuzz/support/fuzz_scratch.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/support/fuzz_check.h"

namespace fs = std::filesystem;

FuzzScratch::FuzzScratch() {
  std::string pattern = (fs::temp_directory_path() / "korva-fuzz-XXXXXX").string();
  Require(mkdtemp(pattern.data()) != nullptr, "the scratch directory can be made");
  base_ = pattern;
  work_ = base_ + "/work";
  fs::create_directory(work_);
}

FuzzScratch::~FuzzScratch() {
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

void FuzzScratch::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(work_ + "/" + name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(file.good(), "a scratch file can be written");
}

std::string FuzzScratch::ReadFile(const std::string& name) const {
  std::ifstream file(work_ + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> FuzzScratch::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool FuzzScratch::NothingBesideWork() const {
  for (const auto& entry : fs::directory_iterator(base_))
    if (entry.path() != fs::path(work_)) return false;
  return true;
}

ScratchVisit::ScratchVisit(const FuzzScratch& scratch) : previous_(fs::current_path().string()) {
  for (const auto& entry : fs::directory_iterator(scratch.WorkPath())) fs::remove_all(entry.path());
  fs::current_path(scratch.WorkPath());
}

ScratchVisit::~ScratchVisit() { fs::current_path(previous_); }

void KeepArtifactsInStartDirectory(int* argc, char*** argv) {
  const std::string_view flags[] = {"-artifact_prefix=", "-exact_artifact_path="};
  for (int k = 1; k < *argc; ++k)
    for (std::string_view flag : flags)
      if (std::string_view((*argv)[k]).starts_with(flag)) return;
  static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.push_back(prefix.data());
  arguments.push_back(nullptr);
  *argv = arguments.data();
  ++*argc;
}
