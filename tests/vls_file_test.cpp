/*
 * Checks how LoadVls and SaveVls carry the image store to and from a file of fixed size, including
 * files that are too short, too long, missing or cut off while being written. Each test runs in
 * its own scratch directory with a reserved store, puts known bytes into the store or a file,
 * makes the call, and then compares the file, the store or the directory's names. Calls that
 * should end the program go through CaptureProgramEnd, which hands their exit code back to the
 * test.
 */
#include "image/vls_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "image/image_store.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/store_bytes.h"

namespace {

// Four records of 255 rows of 256 bytes: 4 * 65280 = 261120.
constexpr std::size_t kVlsBytes = 261120;

class VlsFileTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    ReserveImageStore();
  }
  void TearDown() override {
    ReleaseImageStore();
    ScratchDirectoryTest::TearDown();
  }
};

// Bytes in which no two neighbouring offsets, and no two offsets 256 apart, agree.
std::vector<std::uint8_t> FileBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // Neighbours differ by the step of 7. Over 256 bytes that step adds up to a multiple of 256, so
  // k / 256 has to tell the rows apart: byte 0 is 0, byte 1 is 7, byte 256 is 1.
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + k / 256 + k / 65280);
  return bytes;
}

struct Position {
  int line;
  int column, row;
  std::size_t offset;
};
const Position kPositions[] = {
    {__LINE__, 1, 1, 0},
    {__LINE__, 256, 1, 255},
    {__LINE__, 1, 2, 256},           // a row of a record is 256 bytes, not 512
    {__LINE__, 256, 255, 65279},     // last byte of the first record
    {__LINE__, 257, 1, 65280},       // the right half of row 1 is the second record
    {__LINE__, 1, 256, 130560},      // row 256 starts the third record
    {__LINE__, 257, 256, 195840},
    {__LINE__, 512, 510, 261119},
};

TEST_F(VlsFileTest, SaveWritesEachPixelAtItsOffset) {
  for (const Position& p : kPositions) {
    SCOPED_TRACE(p.line);
    // Wipes the 77 of the previous position, which would otherwise spoil the count of one below.
    ClearImage();
    WritePixel(p.column, p.row, 77);
    SaveVls("SUN.VLS");
    const std::vector<std::uint8_t> file = ReadFileBytes("SUN.VLS");
    ASSERT_EQ(file.size(), kVlsBytes);
    EXPECT_EQ(file[p.offset], 77);
    EXPECT_EQ(std::count(file.begin(), file.end(), 77), 1);
  }
}

TEST_F(VlsFileTest, LoadTakesEachPixelFromItsOffsetAndSaveWritesItBack) {
  const std::vector<std::uint8_t> bytes = FileBytes(kVlsBytes);
  WriteFileBytes("SUN.VLS", bytes);
  LoadVls("SUN.VLS");
  for (const Position& p : kPositions) {
    SCOPED_TRACE(p.line);
    EXPECT_EQ(ReadPixel(p.column, p.row), bytes[p.offset]);
  }
  // Compares the whole file, but a load and a save with the same misplacement would cancel out
  // here; the positions above catch that.
  SaveVls("COPY.VLS");
  EXPECT_EQ(ReadFileBytes("COPY.VLS"), bytes);
}

TEST_F(VlsFileTest, AFileOneByteShortEndsWithRuntimeError100) {
  WriteFileBytes("SUN.VLS", FileBytes(kVlsBytes - 1));
  const ProgramEnd end = CaptureProgramEnd([] { LoadVls("SUN.VLS"); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.consoleLines.rfind(RuntimeErrorLine(100), 0), 0u) << end.consoleLines;
}

TEST_F(VlsFileTest, ALongerFileLoadsFromItsFirst261120Bytes) {
  std::vector<std::uint8_t> bytes = FileBytes(kVlsBytes);
  const std::vector<std::uint8_t> image = bytes;
  bytes.insert(bytes.end(), 5000, 0xFF);
  WriteFileBytes("SUN.VLS", bytes);
  LoadVls("SUN.VLS");
  EXPECT_EQ(StoreBytes(), image);
}

TEST_F(VlsFileTest, SavingOverALongerFileLeavesExactlyTheImage) {
  WriteFileBytes("SUN.VLS", std::vector<std::uint8_t>(300000, 0xAA));
  // Gives each quadrant its own value, so that two quadrants written in the wrong order would
  // show.
  for (int k = 1; k <= kQuadrantCount; ++k) std::fill_n(QuadrantBlock(k), kQuadrantBytes, static_cast<std::uint8_t>(k));
  SaveVls("SUN.VLS");
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), StoreBytes());
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"}) << "no temporary file is left";
}

TEST_F(VlsFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::vector<std::uint8_t> old = FileBytes(kVlsBytes);
  WriteFileBytes("SUN.VLS", old);
  ClearImage();
  {
    // The limit lies below 261120 bytes, so the save cannot finish. The inner block confines the
    // limit to this one call.
    FileSizeLimit limit(100000);
    EXPECT_EQ(CaptureProgramEnd([] { SaveVls("SUN.VLS"); }).exitCode, 101);
  }
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), old);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

// The old file system knew one file whatever the spelling: a save of "vlastny.VLS" must replace
// "VLASTNY.VLS", or a later selection of VLASTNY would load the stale image.
TEST_F(VlsFileTest, NamesMatchTheStoredFileWithoutRegardToCase) {
  const std::vector<std::uint8_t> bytes = FileBytes(kVlsBytes);
  WriteFileBytes("sun.vls", bytes);
  LoadVls("SUN.VLS");
  EXPECT_EQ(StoreBytes(), bytes);

  WriteFileBytes("VLASTNY.VLS", std::vector<std::uint8_t>(kVlsBytes, 0xAA));
  // The store still holds the bytes loaded above, which differ from the 0xAA file being replaced;
  // the stored name keeps its capitals.
  SaveVls("vlastny.VLS");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"VLASTNY.VLS", "sun.vls"}));
  EXPECT_EQ(ReadFileBytes("VLASTNY.VLS"), bytes);
}

TEST_F(VlsFileTest, AMissingFileCannotBeLoaded) {
  EXPECT_EQ(CaptureProgramEnd([] { LoadVls("SUN.VLS"); }).exitCode, ENOENT);
}

}  // namespace
