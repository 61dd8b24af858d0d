#include "platform/replacing_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"

namespace {

class ReplacingFileTest : public ScratchDirectoryTest {};

const std::vector<std::uint8_t> kOld(5000, 0x11);

TEST_F(ReplacingFileTest, CommitReplacesALongerFileWithExactlyTheNewBytes) {
  WriteFileBytes("SUN.VLS", kOld);
  const std::vector<std::uint8_t> fresh = {1, 2, 3, 4, 5, 6, 7};
  ReplacingFile file("SUN.VLS");
  file.Write(fresh.data(), 3);
  file.Write(fresh.data() + 3, 4);
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), kOld) << "nothing changes before the commit";
  file.Commit();
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), fresh);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

TEST_F(ReplacingFileTest, TheNewFileGetsTheUsualPermissions) {
  const mode_t previous = ::umask(027);
  {
    ReplacingFile file("SUN.VLS");
    file.Commit();
  }
  ::umask(previous);
  struct stat status;
  ASSERT_EQ(::stat("SUN.VLS", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(ReplacingFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  WriteFileBytes("SUN.VLS", kOld);
  const std::vector<std::uint8_t> fresh(4000, 0x22);
  const ProgramEnd end = CaptureProgramEnd([&] {
    ReplacingFile file("SUN.VLS");
    FileSizeLimit limit(1000);
    file.Write(fresh.data(), fresh.size());
    file.Commit();
  });
  EXPECT_EQ(end.exitCode, 101);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(101) + "SUN.VLS: File too large\n");
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), kOld);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

TEST_F(ReplacingFileTest, AFailedRenameKeepsTheTargetAndLeavesNoTemporaryFile) {
  std::filesystem::create_directory("SUN.VLS");
  const ProgramEnd end = CaptureProgramEnd([] {
    ReplacingFile file("SUN.VLS");
    file.Write("x", 1);
    file.Commit();
  });
  EXPECT_EQ(end.exitCode, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory("SUN.VLS"));
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

TEST_F(ReplacingFileTest, AnUncommittedFileIsDiscarded) {
  WriteFileBytes("SUN.VLS", kOld);
  {
    ReplacingFile file("SUN.VLS");
    file.Write("new", 3);
    EXPECT_EQ(DirectoryNames().size(), 2u) << "the temporary file sits beside the target";
  }
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), kOld);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

TEST_F(ReplacingFileTest, TheTemporaryFileStaysInTheCurrentDirectory) {
  std::filesystem::create_directory("sub");
  {
    ReplacingFile file("sub/X.VLS");
    EXPECT_EQ(DirectoryNames().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
  }
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"sub"});
}

}  // namespace
