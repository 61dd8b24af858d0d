#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"

// A test that works on files gets a fresh empty directory of its own as the current
// directory; the previous current directory is restored and the directory removed afterwards.
class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { scratch_ = std::make_unique<ScratchDirectory>(); }
  void TearDown() override { scratch_.reset(); }

  // Writes `bytes` to the file `name`, replacing what it held.
  static void WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(WriteWholeFile(name, text)) << name;
  }
  static std::vector<std::uint8_t> ReadFileBytes(const std::string& name) {
    const std::optional<std::string> bytes = ReadWholeFile(name);
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
  }
  // The names in the current directory, without "." and "..", in byte order.
  static std::vector<std::string> DirectoryNames() { return EntryNames("."); }

 private:
  std::unique_ptr<ScratchDirectory> scratch_;
};
