#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/harness.h"

// A test that works on files gets a fresh empty directory of its own as the current
// directory; the previous current directory is restored and the directory removed afterwards.
class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to the file `name`, replacing what it held.
  static void WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);
  static std::vector<std::uint8_t> ReadFileBytes(const std::string& name);
  // The names in the current directory, without "." and "..", in byte order.
  static std::vector<std::string> DirectoryNames();

 private:
  std::unique_ptr<ScratchDirectory> scratch_;
};
