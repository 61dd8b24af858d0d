#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"

namespace {

class ByteReaderTest : public ScratchDirectoryTest {};

// Longer than two buffer fills, and of a length that no fill divides.
std::vector<std::uint8_t> Pattern() {
  std::vector<std::uint8_t> bytes(150001);
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + k / 256);
  return bytes;
}

TEST_F(ByteReaderTest, ReadsEveryByteAcrossRefillsAndThenEndsWithError100) {
  const std::vector<std::uint8_t> bytes = Pattern();
  WriteFileBytes("SUN.PCX", bytes);
  ByteReader reader("SUN.PCX");
  std::vector<std::uint8_t> got(bytes.size());
  // Single bytes up to just before the first refill, then a block across it, then single bytes
  // across the second refill, then a block to the end.
  const std::size_t firstBlock = 65530;
  const std::size_t secondBlock = 131070;
  std::size_t k = 0;
  for (; k < firstBlock; ++k) got[k] = reader.ReadByte();
  reader.ReadBytes(&got[k], secondBlock - k);
  for (k = secondBlock; k < 131080; ++k) got[k] = reader.ReadByte();
  reader.ReadBytes(&got[k], bytes.size() - k);
  EXPECT_EQ(got, bytes);

  const ProgramEnd end = CaptureProgramEnd([&] { reader.ReadByte(); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(100) + "SUN.PCX: read past the end of the file\n");
}

TEST_F(ByteReaderTest, ABlockLongerThanTheRestOfTheFileEndsWithError100) {
  WriteFileBytes("SUN.PCX", {1, 2, 3});
  ByteReader reader("SUN.PCX");
  std::uint8_t block[4];
  EXPECT_EQ(CaptureProgramEnd([&] { reader.ReadBytes(block, sizeof block); }).exitCode, 100);
}

TEST_F(ByteReaderTest, AnEmptyFileHasNoFirstByte) {
  WriteFileBytes("SUN.PCX", {});
  ByteReader reader("SUN.PCX");
  EXPECT_EQ(CaptureProgramEnd([&] { reader.ReadByte(); }).exitCode, 100);
  reader.Close();
}

TEST_F(ByteReaderTest, AMissingFileOrADirectoryCannotBeOpened) {
  std::filesystem::create_directory("DIR.PCX");
  EXPECT_EQ(CaptureProgramEnd([] { ByteReader reader("MISSING.PCX"); }).exitCode, ENOENT);
  EXPECT_EQ(CaptureProgramEnd([] { ByteReader reader("DIR.PCX"); }).exitCode, EISDIR);
}

}  // namespace
