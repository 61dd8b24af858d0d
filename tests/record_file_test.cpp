#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cerrno>
#include <filesystem>
#include <numeric>

#include "tests/support/file_size_limit.h"
#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr std::size_t kRecord = 12;
using Record = std::array<std::uint8_t, kRecord>;

std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

Record Filled(std::uint8_t value) {
  Record record;
  record.fill(value);
  return record;
}

class RecordFileTest : public ScratchDirectoryTest {};

TEST_F(RecordFileTest, ATrailingPartOfARecordIsNotCountedAndIsOverwrittenByTheNextRecord) {
  WriteFileBytes("SUN.DAT", Counting(25));
  RecordFile file = RecordFile::Open("SUN.DAT", kRecord, RecordFile::Access::ReadWrite);
  ASSERT_EQ(file.RecordCount(), 2);
  file.Seek(file.RecordCount());
  EXPECT_EQ(file.Position(), 2);
  file.Write(Filled(0xEE).data());
  EXPECT_EQ(file.Position(), 3);
  EXPECT_EQ(file.RecordCount(), 3);
  file.Close();

  std::vector<std::uint8_t> expected = Counting(24 + kRecord);
  std::fill(expected.begin() + 24, expected.end(), 0xEE);
  EXPECT_EQ(ReadFileBytes("SUN.DAT"), expected);
}

TEST_F(RecordFileTest, ReadsRecordsInOrderAndEndsWithError100OnAPartialRecord) {
  WriteFileBytes("SUN.DAT", Counting(30));
  RecordFile file = RecordFile::Open("SUN.DAT", kRecord, RecordFile::Access::ReadOnly);
  Record record;
  file.Read(record.data());
  EXPECT_EQ(record[0], 1);
  file.Read(record.data());
  EXPECT_EQ(record[0], 13);
  EXPECT_EQ(file.Position(), 2);
  file.Seek(1);
  file.Read(record.data());
  EXPECT_EQ(record[11], 24);

  file.Seek(2);
  const ProgramEnd end = CaptureProgramEnd([&] { file.Read(record.data()); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(100) + "SUN.DAT: read past the end of the file\n");
}

TEST_F(RecordFileTest, EachWrittenRecordReachesTheFileBeforeItIsClosed) {
  RecordFile file = RecordFile::Create("NEW.DAT", kRecord);
  file.Write(Filled(7).data());
  EXPECT_EQ(std::filesystem::file_size("NEW.DAT"), kRecord);
  file.Write(Filled(8).data());
  EXPECT_EQ(std::filesystem::file_size("NEW.DAT"), 2 * kRecord);
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  WriteFileBytes("OLD.DAT", Counting(100));
  RecordFile file = RecordFile::Create("OLD.DAT", kRecord);
  EXPECT_EQ(file.RecordCount(), 0);
  EXPECT_EQ(file.Position(), 0);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size("OLD.DAT"), 0u);
}

TEST_F(RecordFileTest, OpenFailuresEndWithTheSystemErrorNumber) {
  std::filesystem::create_directory("DIR.VLS");
  struct Case {
    int line;
    const char* name;
    RecordFile::Access access;
    int code;
    const char* detail;
  };
  const Case cases[] = {
      {__LINE__, "MISSING.DAT", RecordFile::Access::ReadWrite, ENOENT, "MISSING.DAT: No such file or directory\n"},
      // Reading a directory with O_RDONLY would open it; it must fail like the writable open.
      {__LINE__, "DIR.VLS", RecordFile::Access::ReadOnly, EISDIR, "DIR.VLS: Is a directory\n"},
      {__LINE__, "DIR.VLS", RecordFile::Access::ReadWrite, EISDIR, "DIR.VLS: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramEnd end = CaptureProgramEnd([&] { RecordFile::Open(c.name, kRecord, c.access); });
    EXPECT_EQ(end.exitCode, c.code);
    EXPECT_EQ(end.consoleLines, RuntimeErrorLine(c.code) + c.detail);
  }
}

TEST_F(RecordFileTest, CreatingOverADirectoryFails) {
  std::filesystem::create_directory("SUN.DAT");
  const ProgramEnd end = CaptureProgramEnd([] { RecordFile::Create("SUN.DAT", kRecord); });
  EXPECT_EQ(end.exitCode, EISDIR);
}

TEST_F(RecordFileTest, AWriteThatDoesNotFitEndsWithError101) {
  RecordFile file = RecordFile::Create("FULL.DAT", kRecord);
  const ProgramEnd end = CaptureProgramEnd([&] {
    FileSizeLimit limit(kRecord + 5);
    file.Write(Filled(1).data());
    file.Write(Filled(2).data());
  });
  EXPECT_EQ(end.exitCode, 101);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(101) + "FULL.DAT: File too large\n");
  EXPECT_EQ(file.Position(), 1) << "the failed record does not count as written";
}

TEST_F(RecordFileTest, ASeekBeforeTheFirstRecordFails) {
  RecordFile file = RecordFile::Create("SUN.DAT", kRecord);
  const ProgramEnd end = CaptureProgramEnd([&] { file.Seek(-1); });
  EXPECT_EQ(end.exitCode, EINVAL);
}

TEST_F(RecordFileTest, MovingHandsTheOpenFileOver) {
  RecordFile first = RecordFile::Create("SUN.DAT", kRecord);
  first.Write(Filled(3).data());
  RecordFile second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  EXPECT_EQ(second.Name(), "SUN.DAT");
  EXPECT_EQ(second.Position(), 1);
  second.Write(Filled(4).data());
  second.Close();
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(std::filesystem::file_size("SUN.DAT"), 2 * kRecord);
}

}  // namespace
