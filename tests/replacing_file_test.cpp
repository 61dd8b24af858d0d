#include "platform/replacing_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

class ReplacingFileTest : public ScratchDirectoryTest {};

// Longer than any replacement written below, so an overwrite in place would leave a tail of 0x11
// bytes behind.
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
  // With no old file to copy from, the mode is 0666 less the mask: 0666 without 027 is 0640.
  // Construction and commit both run under this mask, and it is put back before any check can
  // leave the test.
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
    // The limit is set once the temporary file is open, and 4000 bytes cannot fit in 1000. Write
    // and Commit are both captured, so the test holds whichever of them reports the error. The
    // message must name the target, not the temporary file.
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
  // A regular file cannot be renamed over a directory, so the write succeeds and the failure comes
  // only at the commit.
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
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"}) << "the new file has no name: a kill leaves nothing";
  }
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), kOld);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

// The new file is made in the folder of the file it replaces, so that it is linked and renamed
// within one file system wherever the file lies; until the commit it has no name there.
TEST_F(ReplacingFileTest, TheNewFileIsMadeInTheFolderOfTheFileItReplaces) {
  std::filesystem::create_directory("sub");
  const auto namesInSub = [] {
    return std::distance(std::filesystem::directory_iterator("sub"), std::filesystem::directory_iterator());
  };
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    {
      ReplacingFile file("sub/X.VLS");
      file.Write("new", 3);
      EXPECT_EQ(namesInSub(), existing ? 1 : 0);
      file.Commit();
    }
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"sub"});
    EXPECT_EQ(ReadFileBytes("sub/X.VLS"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(namesInSub(), 1);
  }
}

TEST_F(ReplacingFileTest, TheNewFileKeepsTheOldOnesPermissionsAndOwner) {
  WriteFileBytes("SUN.VLS", kOld);
  ASSERT_EQ(::chmod("SUN.VLS", 0640), 0);
  // Only root may give files away, so other users check the permissions alone.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("SUN.VLS", kOtherUser, kOtherUser), 0);
  }
  {
    ReplacingFile file("SUN.VLS");
    file.Write("new", 3);
    file.Commit();
  }
  struct stat status;
  ASSERT_EQ(::stat("SUN.VLS", &status), 0);
  // The mask takes in the set-id and sticky bits as well, so the new file may not gain any of
  // them.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(status.st_uid, kOtherUser);
    EXPECT_EQ(status.st_gid, kOtherUser);
  }
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
}

TEST_F(ReplacingFileTest, TheUsersOwnLinkIsFollowedAndStaysALink) {
  std::filesystem::create_directory("images");
  WriteFileBytes("images/real.VLS", kOld);
  ASSERT_EQ(::chmod("images/real.VLS", 0600), 0);
  // The link text is relative to the folder of the link. Renaming onto SUN.VLS itself would turn
  // the link into a regular file and leave the real image old, so the path has to be resolved
  // first.
  ASSERT_EQ(::symlink("images/real.VLS", "SUN.VLS"), 0);
  {
    ReplacingFile file("SUN.VLS");
    file.Write("new", 3);
    file.Commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink("SUN.VLS"));
  EXPECT_EQ(ReadFileBytes("images/real.VLS"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  struct stat status;
  ASSERT_EQ(::stat("images/real.VLS", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"SUN.VLS", "images"}));
}

TEST_F(ReplacingFileTest, ALinkOfAnotherUserIsRefusedAndItsTargetKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user here";
  WriteFileBytes("victim", kOld);
  ASSERT_EQ(::symlink("victim", "SUN.VLS"), 0);
  // Unlike chown, lchown changes the link itself and not the file it points to. Construction alone
  // is captured below, so the refusal has to come before anything is written.
  ASSERT_EQ(::lchown("SUN.VLS", kOtherUser, kOtherUser), 0);
  const ProgramEnd end = CaptureProgramEnd([] { ReplacingFile file("SUN.VLS"); });
  EXPECT_EQ(end.exitCode, EACCES);
  EXPECT_EQ(end.consoleLines, RuntimeErrorLine(EACCES) + "SUN.VLS: symbolic link of another user, not followed\n");
  EXPECT_EQ(ReadFileBytes("victim"), kOld);
  EXPECT_TRUE(std::filesystem::is_symlink("SUN.VLS"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"SUN.VLS", "victim"}));
}

// The user's own link that leads through another user's (SUN.VLS -> hop -> victim), or through
// another user's link in the place of a folder (SUN.VLS -> through/victim): refused as well.
TEST_F(ReplacingFileTest, AnotherUsersLinkAnywhereOnTheWayIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user here";
  std::filesystem::create_directory("folder");
  WriteFileBytes("victim", kOld);
  WriteFileBytes("folder/victim", kOld);
  ASSERT_EQ(::symlink("victim", "hop"), 0);
  ASSERT_EQ(::symlink("folder", "through"), 0);
  for (const char* target : {"hop", "through/victim"}) {
    SCOPED_TRACE(target);
    std::filesystem::remove("SUN.VLS");
    ASSERT_EQ(::symlink(target, "SUN.VLS"), 0);
    const char* strangers = std::string_view(target) == "hop" ? "hop" : "through";
    ASSERT_EQ(::lchown(strangers, kOtherUser, kOtherUser), 0);
    const ProgramEnd end = CaptureProgramEnd([] { ReplacingFile file("SUN.VLS"); });
    EXPECT_EQ(end.exitCode, EACCES);
    EXPECT_EQ(ReadFileBytes("victim"), kOld);
    EXPECT_EQ(ReadFileBytes("folder/victim"), kOld);
    ASSERT_EQ(::lchown(strangers, 0, 0), 0);
  }
  // The same chains of the user's own are followed to their end.
  {
    ReplacingFile file("SUN.VLS");
    file.Write("new", 3);
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes("folder/victim"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_TRUE(std::filesystem::is_symlink("SUN.VLS"));
}

// A save removes what killed saves left, however fresh: the user's own temporary files of the
// same extension that no save holds (a save holds its file's lock until the rename). Everything
// else stays.
TEST_F(ReplacingFileTest, ASaveRemovesTheTemporaryFilesThatKilledSavesLeft) {
  struct Case {
    int line;
    const char* name;
    bool held;
    bool othersFile;
    bool removed;
  };
  const Case cases[] = {
      {__LINE__, ".SUN.VLS.korva-a1B2c3", false, false, true},
      {__LINE__, ".vlastny.vls.korva-Zz9Zz9", false, false, true},  // another image, another spelling
      {__LINE__, ".SUN.VLS.korva-d4E5f6", true, false, false},      // a save in progress
      {__LINE__, ".SUN.VLS.korva-g7H8i9", false, true, false},      // another user's
      {__LINE__, ".SUN.DAT.korva-j1K2l3", false, false, false},     // no image's
      {__LINE__, ".SUN.VLS.backup", false, false, false},           // the user's own file
      {__LINE__, ".SUN.VLS.korva-ab-cde", false, false, false},     // not six letters and digits
      {__LINE__, ".VLS.korva-m4N5o6", false, false, false},         // no name before the extension
      {__LINE__, "SUN.VLS.korva-p7Q8r9", false, false, false},      // not hidden
  };
  const bool root = ::geteuid() == 0;
  std::vector<int> holders;
  for (const Case& c : cases) {
    WriteFileBytes(c.name, {1});
    if (c.held) {
      const int fd = ::open(c.name, O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
      holders.push_back(fd);
    }
    if (c.othersFile && root) {
      ASSERT_EQ(::chown(c.name, kOtherUser, kOtherUser), 0);
    }
  }
  {
    ReplacingFile file("vlastny.VLS");
    file.Commit();
  }
  for (const int fd : holders) ::close(fd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.othersFile && !root) continue;
    EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
  }
}

}  // namespace
