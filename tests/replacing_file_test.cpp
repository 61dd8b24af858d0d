/*
 * Checks that saving a file replaces the old one completely or not at all. The constructor opens a
 * temporary file beside the target, Write fills it, and Commit renames it over the target;
 * destruction without Commit discards it. The tests compare contents, permissions, owner and the
 * full directory listing, so leftovers are noticed too. Calls expected to fail run inside
 * CaptureProgramEnd, since an error ends the program.
 */
#include "platform/replacing_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <iterator>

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
    EXPECT_EQ(DirectoryNames().size(), 2u) << "the temporary file sits beside the target";
  }
  EXPECT_EQ(ReadFileBytes("SUN.VLS"), kOld);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.VLS"});
}

// Beside it, the rename stays within one file system wherever the file lies.
TEST_F(ReplacingFileTest, TheTemporaryFileSitsInTheFolderOfTheFileItReplaces) {
  std::filesystem::create_directory("sub");
  {
    ReplacingFile file("sub/X.VLS");
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"sub"});
    const auto entry = std::filesystem::directory_iterator("sub");
    // Reading through an end iterator is undefined, so the test must stop here if the folder is
    // empty.
    ASSERT_NE(entry, std::filesystem::directory_iterator());
    EXPECT_TRUE(entry->path().filename().string().starts_with(".X.VLS.korva-"));
    file.Commit();
  }
  EXPECT_TRUE(std::filesystem::is_regular_file("sub/X.VLS"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("sub"), std::filesystem::directory_iterator()), 1);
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

// A save removes what killed saves left: the user's own temporary files of the same extension
// that have not changed for an hour. Everything else stays.
TEST_F(ReplacingFileTest, ASaveRemovesStaleTemporaryFilesOfEarlierSaves) {
  const std::time_t twoHoursAgo = std::time(nullptr) - 2 * 60 * 60;
  struct Case {
    int line;
    const char* name;
    bool old;
    bool othersFile;
    bool removed;
  };
  const Case cases[] = {
      {__LINE__, ".SUN.VLS.korva-a1B2c3", true, false, true},
      {__LINE__, ".vlastny.vls.korva-Zz9Zz9", true, false, true},  // another image, another spelling
      {__LINE__, ".SUN.VLS.korva-d4E5f6", false, false, false},    // a save in progress, perhaps
      {__LINE__, ".SUN.VLS.korva-g7H8i9", true, true, false},      // another user's
      {__LINE__, ".SUN.DAT.korva-j1K2l3", true, false, false},     // no image's
      {__LINE__, ".SUN.VLS.backup", true, false, false},           // the user's own file
      {__LINE__, ".SUN.VLS.korva-ab-cde", true, false, false},     // not six letters and digits
      {__LINE__, ".VLS.korva-m4N5o6", true, false, false},         // no name before the extension
      {__LINE__, "SUN.VLS.korva-p7Q8r9", true, false, false},      // not hidden
  };
  const bool root = ::geteuid() == 0;
  // All files are laid out before a single save runs, so one pass has to sort the stale ones from
  // the rest.
  for (const Case& c : cases) {
    WriteFileBytes(c.name, {1});
    if (c.old) {
      // The entries are access and modification time. The call sets the status change time to now,
      // so the age cannot be judged by that one. The later chown leaves the modification time
      // alone.
      const timespec times[2] = {{twoHoursAgo, 0}, {twoHoursAgo, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, c.name, times, 0), 0);
    }
    if (c.othersFile && root) {
      ASSERT_EQ(::chown(c.name, kOtherUser, kOtherUser), 0);
    }
  }
  {
    // The image saved here differs in name from most of the leftovers, so the cleanup has to go by
    // extension, in either case, and not by the file being saved.
    ReplacingFile file("vlastny.VLS");
    file.Commit();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Without root the chown was skipped, so this file is the user's own and the expected result
    // does not apply.
    if (c.othersFile && !root) continue;
    EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
  }
}

}  // namespace
