/*
 * Holds a ScratchDirectory from SetUp to TearDown and works on files by names relative to the
 * current directory.
 */
#include "tests/support/scratch_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

void ScratchDirectoryTest::SetUp() { scratch_ = std::make_unique<ScratchDirectory>(); }

void ScratchDirectoryTest::TearDown() { scratch_.reset(); }

void ScratchDirectoryTest::WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened also fails here.
  ASSERT_TRUE(out.good()) << name;
}

std::vector<std::uint8_t> ScratchDirectoryTest::ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  // Stream buffer iterators skip no whitespace, so binary data arrives unchanged.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ScratchDirectoryTest::DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}
