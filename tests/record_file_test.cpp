/*
 * Exercises a file of fixed-size records through real files in a scratch directory. A file is
 * opened for reading or for update, then positioned, read and appended to in units of whole
 * records, and the bytes on disk are compared with a counting pattern. Failures end the program
 * instead of returning an error, so those calls run inside CaptureProgramEnd, which yields the
 * exit code and the console text.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cerrno>
#include <filesystem>
#include <numeric>

#include <sys/stat.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr std::size_t kRecord = 12;
using Record = std::array<std::uint8_t, kRecord>;

// Byte i holds i + 1, so record r starts with 12r + 1 and a wrong offset shows in the value read:
// record 1 runs from 13 to 24.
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

// The tests reuse bare names such as SUN.DAT and expect NEW.DAT to be absent, so each one needs a
// directory of its own that starts empty.
class RecordFileTest : public ScratchDirectoryTest {};

TEST_F(RecordFileTest, ATrailingPartOfARecordIsNotCountedAndIsOverwrittenByTheNextRecords) {
  WriteFileBytes("SUN.DAT", Counting(25));
  RecordFile file = RecordFile::OpenForUpdate("SUN.DAT", kRecord);
  ASSERT_EQ(file.RecordCount(), 2);
  // Moving to the start shows that appending ignores the position. The 25 bytes hold two records
  // and one byte over, so the new records begin at byte 24 and replace that odd byte.
  file.Seek(0);
  const std::vector<std::uint8_t> appended(2 * kRecord, 0xEE);
  file.AppendRecords(appended.data(), 2);
  EXPECT_EQ(file.Position(), 4) << "the position follows the records appended";
  EXPECT_EQ(file.RecordCount(), 4);
  file.Close();

  std::vector<std::uint8_t> expected = Counting(24 + 2 * kRecord);
  std::fill(expected.begin() + 24, expected.end(), 0xEE);
  EXPECT_EQ(ReadFileBytes("SUN.DAT"), expected);
}

TEST_F(RecordFileTest, ReadsRecordsInOrderAndEndsWithError100OnAPartialRecord) {
  WriteFileBytes("SUN.DAT", Counting(30));
  RecordFile file = RecordFile::Open("SUN.DAT", kRecord);
  Record record;
  file.Read(record.data());
  EXPECT_EQ(record[0], 1);
  file.Read(record.data());
  EXPECT_EQ(record[0], 13);
  EXPECT_EQ(file.Position(), 2);
  file.Seek(1);
  file.Read(record.data());
  EXPECT_EQ(record[11], 24);

  // Position 2 is the end of the whole records. The seek itself succeeds, and the read fails
  // because only 6 of its 12 bytes exist.
  file.Seek(2);
  const ProgramEnd end = CaptureProgramEnd([&] { file.Read(record.data()); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(100) + "SUN.DAT: read past the end of the file\n");
}

TEST_F(RecordFileTest, OpenForUpdateCreatesAMissingFileAndKeepsAnExistingOne) {
  RecordFile created = RecordFile::OpenForUpdate("NEW.DAT", kRecord);
  EXPECT_EQ(created.RecordCount(), 0);
  const std::vector<std::uint8_t> records(2 * kRecord, 7);
  created.AppendRecords(records.data(), 2);
  EXPECT_EQ(std::filesystem::file_size("NEW.DAT"), 2 * kRecord) << "appended records reach the file at once";

  WriteFileBytes("OLD.DAT", Counting(100));
  RecordFile existing = RecordFile::OpenForUpdate("OLD.DAT", kRecord);
  EXPECT_EQ(existing.RecordCount(), 8);
  EXPECT_EQ(existing.Position(), 0);
  existing.Close();
  // The 100 bytes are 8 records and 4 bytes over. Those 4 must survive, since only an append may
  // overwrite them.
  EXPECT_EQ(ReadFileBytes("OLD.DAT"), Counting(100));
}

TEST_F(RecordFileTest, ReadRecordsReadsABlockAndEndsWithError100WhenTheFileIsShorter) {
  WriteFileBytes("SUN.DAT", Counting(40));
  RecordFile file = RecordFile::Open("SUN.DAT", kRecord);
  std::vector<std::uint8_t> block(3 * kRecord);
  file.ReadRecords(block.data(), 3);
  EXPECT_EQ(block, Counting(36));
  EXPECT_EQ(file.Position(), 3);
  // One whole record and 4 bytes remain from here, so a block of two fails even though its first
  // record is there.
  file.Seek(2);
  const ProgramEnd end = CaptureProgramEnd([&] { file.ReadRecords(block.data(), 2); });
  EXPECT_EQ(end.exitCode, 100);
}

TEST_F(RecordFileTest, OpenFailuresEndWithTheSystemErrorNumber) {
  std::filesystem::create_directory("DIR.VLS");
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0600), 0);
  const auto forReading = [](const char* name) { RecordFile::Open(name, kRecord); };
  const auto forUpdate = [](const char* name) { RecordFile::OpenForUpdate(name, kRecord); };
  struct Case {
    int line;
    // A plain function pointer suffices because the two lambdas capture nothing; kRecord is a
    // constant and needs no capture.
    void (*open)(const char* name);
    const char* name;
    int code;
    const char* detail;
  };
  const Case cases[] = {
      {__LINE__, forReading, "MISSING.DAT", ENOENT, "MISSING.DAT: No such file or directory\n"},
      // A plain O_RDONLY open would open a directory; it must fail as a writable open would.
      {__LINE__, forReading, "DIR.VLS", EISDIR, "DIR.VLS: Is a directory\n"},
      {__LINE__, forUpdate, "DIR.VLS", EISDIR, "DIR.VLS: Is a directory\n"},
      // A named pipe neither holds the open nor is taken for a file of records.
      {__LINE__, forUpdate, "PIPE.DAT", ESPIPE, "PIPE.DAT: Illegal seek\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramEnd end = CaptureProgramEnd([&] { c.open(c.name); });
    EXPECT_EQ(end.exitCode, c.code);
    EXPECT_EQ(end.consoleLines, RuntimeErrorLine(c.code) + c.detail);
  }
}

TEST_F(RecordFileTest, AnAppendThatDoesNotFitEndsWithError101AndLeavesTheFileAsItWas) {
  WriteFileBytes("FULL.DAT", Counting(kRecord + 5));
  RecordFile file = RecordFile::OpenForUpdate("FULL.DAT", kRecord);
  const std::vector<std::uint8_t> records(2 * kRecord, 9);
  const ProgramEnd end = CaptureProgramEnd([&] {
    // The append starts at byte 12 and would end at 36, but the limit is 29. Space for one record
    // and 5 bytes remains, so the failure can come after the old 5 trailing bytes are overwritten.
    // Cutting the file back to 17 bytes is therefore not enough; those 5 have to be restored too.
    FileSizeLimit limit(2 * kRecord + 5);
    file.AppendRecords(records.data(), 2);
  });
  EXPECT_EQ(end.exitCode, 101);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(101) + "FULL.DAT: File too large\n");
  EXPECT_EQ(ReadFileBytes("FULL.DAT"), Counting(kRecord + 5)) << "cut back, the cut-short record's bytes put back";
}

TEST_F(RecordFileTest, ASeekBeforeTheFirstRecordFails) {
  RecordFile file = RecordFile::OpenForUpdate("SUN.DAT", kRecord);
  const ProgramEnd end = CaptureProgramEnd([&] { file.Seek(-1); });
  EXPECT_EQ(end.exitCode, EINVAL);
}

TEST_F(RecordFileTest, MovingHandsTheOpenFileOver) {
  RecordFile first = RecordFile::OpenForUpdate("SUN.DAT", kRecord);
  // The temporary record lives until the end of this statement, so its pointer is valid for the
  // whole call.
  first.AppendRecords(Filled(3).data(), 1);
  RecordFile second = std::move(first);
  // The source has to give up the file, or two objects would own and close the same one.
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  EXPECT_EQ(second.Name(), "SUN.DAT");
  EXPECT_EQ(second.Position(), 1);
  second.AppendRecords(Filled(4).data(), 1);
  second.Close();
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(std::filesystem::file_size("SUN.DAT"), 2 * kRecord);
}

}  // namespace
