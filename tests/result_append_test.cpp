/*
 * Appends pairs of 12-byte records to files by relative name and compares each file's bytes with
 * the ones expected. PairBytes encodes the same First and Second records that the append is given,
 * so most checks need no decoding; the thread test alone decodes the file, to tell the pairs
 * apart. An append by name answers nullopt or an error with its step, errno and text. The append
 * to the open file takes no handle, so it belongs between OpenResultFile and CloseResultFile.
 */
#include "core/result_append.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/result_file.h"
#include "core/result_records.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// lnN carries k in the first record and k + 0.5 in the second, so a record read back tells both
// its append and its place in the pair. Such small multiples of a half are exact in the 6-byte
// real, which lets the thread test compare them for equality.
ResultRecord First(int k) { return {std::log(8.0), static_cast<double>(k)}; }
ResultRecord Second(int k) { return {std::log(4.0), static_cast<double>(k) + 0.5}; }

std::vector<std::uint8_t> PairBytes(int k) {
  const auto pair = EncodeResultPair(First(k), Second(k));
  return {pair.begin(), pair.end()};
}

std::vector<std::uint8_t> Concatenated(std::vector<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t value) { return std::vector<std::uint8_t>(size, value); }

class ResultAppendTest : public ScratchDirectoryTest {};

TEST_F(ResultAppendTest, CreatesAMissingFileAndAppendsAfterTheLastWholeRecord) {
  struct Case {
    int line;
    std::vector<std::uint8_t> before;  // empty with `missing`: no file at all
    bool missing;
    std::vector<std::uint8_t> after;
  };
  // Bytes(24, 7) is two whole records. Sizes 25 and 35 leave 1 and 11 bytes over, and in both the
  // pair starts at byte 24, so the file ends at 48.
  const Case cases[] = {
      {__LINE__, {}, true, PairBytes(1)},
      {__LINE__, {}, false, PairBytes(1)},
      {__LINE__, Bytes(24, 7), false, Concatenated({Bytes(24, 7), PairBytes(1)})},
      // A cut-short record at the end is written over, as the old program did.
      {__LINE__, Bytes(25, 7), false, Concatenated({Bytes(24, 7), PairBytes(1)})},
      {__LINE__, Bytes(35, 7), false, Concatenated({Bytes(24, 7), PairBytes(1)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove("SUN.DAT");
    if (!c.missing) WriteFileBytes("SUN.DAT", c.before);
    EXPECT_EQ(AppendResultPair("SUN.DAT", First(1), Second(1)), std::nullopt);
    EXPECT_EQ(ReadFileBytes("SUN.DAT"), c.after);
  }
}

TEST_F(ResultAppendTest, AppendsAtTheRealEndWhateverAnotherWriterDidMeanwhile) {
  // The window program holds the file open at its end; the command line appends to it by its
  // name; each append lands after the other's.
  OpenResultFile("SUN.DAT");
  AppendResultPairToOpenFile(First(1), Second(1));
  ASSERT_EQ(AppendResultPair("SUN.DAT", First(2), Second(2)), std::nullopt);
  AppendResultPairToOpenFile(First(3), Second(3));
  // The position counts records, not bytes: three pairs are 6 records in 72 bytes, although only
  // four of them went through the open file.
  EXPECT_EQ(ResultFilePosition(), 6) << "the open file's position follows to the end";
  CloseResultFile();
  EXPECT_EQ(ReadFileBytes("SUN.DAT"), Concatenated({PairBytes(1), PairBytes(2), PairBytes(3)}));
}

TEST_F(ResultAppendTest, APairThatDoesNotFitLeavesTheFileAsItWasAndTheNextAppendIsWhole) {
  struct Case {
    int line;
    std::size_t before;
    rlim_t limit;
  };
  // 1020 bytes are 85 whole records, so the pair would fill bytes 1020 to 1043. A limit of 1024
  // leaves room for 4 bytes of it, and 1040 for 20, which is one record and 8 bytes of the next.
  // With 1025 bytes the pair also starts at 1020, over 5 bytes that must be restored after the
  // failure.
  const Case cases[] = {
      {__LINE__, 1020, 1024},  // the first record is cut short
      {__LINE__, 1020, 1040},  // the first record fits, the second is cut short
      {__LINE__, 1020, 1020},  // nothing fits
      {__LINE__, 1025, 1040},  // over a cut-short record, whose bytes come back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::uint8_t> before = Bytes(c.before, 0x5A);
    WriteFileBytes("SUN.DAT", before);
    std::optional<ResultAppendError> error;
    {
      // The limit covers the failing append alone. The append after this block needs the file to
      // grow to 1044 bytes, beyond every limit in the table.
      FileSizeLimit limit(c.limit);
      error = AppendResultPair("SUN.DAT", First(1), Second(1));
    }
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->step, ResultAppendError::Step::Write);
    EXPECT_EQ(error->errnoValue, EFBIG);
    EXPECT_EQ(error->text, "SUN.DAT: File too large");
    EXPECT_EQ(ReadFileBytes("SUN.DAT"), before);

    EXPECT_EQ(AppendResultPair("SUN.DAT", First(2), Second(2)), std::nullopt);
    EXPECT_EQ(ReadFileBytes("SUN.DAT"),
              Concatenated({Bytes(c.before / 12 * 12, 0x5A), PairBytes(2)}));
  }
}

TEST_F(ResultAppendTest, FailuresToOpenAreAnsweredWithTheirErrnoAndText) {
  std::filesystem::create_directory("DIR.DAT");
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0600), 0);
  ASSERT_EQ(::symlink("NOWHERE.DAT", "DANGLING.DAT"), 0);
  struct Case {
    int line;
    const char* path;
    int errnoValue;
    const char* text;
  };
  // All of these count as failures of the Open step, even the pipe, whose errno is that of a seek:
  // a pipe has no end to append at. The text is the path as given, then the system's message for
  // the errno.
  const Case cases[] = {
      {__LINE__, "DIR.DAT", EISDIR, "DIR.DAT: Is a directory"},
      {__LINE__, "PIPE.DAT", ESPIPE, "PIPE.DAT: Illegal seek"},
      {__LINE__, "missing/SUN.DAT", ENOENT, "missing/SUN.DAT: No such file or directory"},
      // A link to nothing is not created through.
      {__LINE__, "DANGLING.DAT", ENOENT, "DANGLING.DAT: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto error = AppendResultPair(c.path, First(1), Second(1));
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->step, ResultAppendError::Step::Open);
    EXPECT_EQ(error->errnoValue, c.errnoValue);
    EXPECT_EQ(error->text, c.text);
  }
  EXPECT_FALSE(std::filesystem::exists("NOWHERE.DAT"));
}

TEST_F(ResultAppendTest, FollowsTheUsersOwnLinkAndRefusesAnotherUsersLink) {
  WriteFileBytes("mine.DAT", Bytes(12, 1));
  WriteFileBytes("victim.DAT", Bytes(12, 2));
  ASSERT_EQ(::symlink("mine.DAT", "OWN.DAT"), 0);
  ASSERT_EQ(::symlink("victim.DAT", "PLANTED.DAT"), 0);

  EXPECT_EQ(AppendResultPair("OWN.DAT", First(1), Second(1)), std::nullopt);
  EXPECT_EQ(ReadFileBytes("mine.DAT"), Concatenated({Bytes(12, 1), PairBytes(1)}));
  EXPECT_TRUE(std::filesystem::is_symlink("OWN.DAT"));

  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user here";
  // lchown changes the owner of the link itself and leaves victim.DAT with its owner, so the
  // refusal can come only from who owns the link. The error text is then the append's own wording,
  // not the system's message for EACCES.
  ASSERT_EQ(::lchown("PLANTED.DAT", kOtherUser, kOtherUser), 0);
  const auto error = AppendResultPair("PLANTED.DAT", First(1), Second(1));
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->errnoValue, EACCES);
  EXPECT_EQ(error->text, "PLANTED.DAT: symbolic link of another user, not followed");
  EXPECT_EQ(ReadFileBytes("victim.DAT"), Bytes(12, 2));
}

TEST_F(ResultAppendTest, ThreadsAppendingToOneFileKeepEveryPairWholeAndAdjacent) {
  constexpr int kThreads = 8;
  constexpr int kPairsEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int k = 0; k < kPairsEach; ++k) {
        // Thread 3's pair 17 gets id 3017 and is stored as 3017 and 3017.5. Dividing by 1000 gives
        // the thread back and the remainder the pair, so kPairsEach must not exceed 1000.
        const int id = t * 1000 + k;
        EXPECT_EQ(AppendResultPair("SUN.DAT", First(id), Second(id)), std::nullopt);
      }
    });
  for (std::thread& thread : threads) thread.join();

  const DecodedResultFile file = DecodeResultFile(ReadFileBytes("SUN.DAT"));
  // 8 threads with 40 pairs each make 640 records. The check stops the test on a wrong count, so
  // the loop below can read record r + 1 without passing the end.
  ASSERT_EQ(file.records.size(), 2u * kThreads * kPairsEach);
  EXPECT_EQ(file.tornBytes, 0u);
  std::vector<int> nextOfThread(kThreads, 0);
  for (std::size_t r = 0; r < file.records.size(); r += 2) {
    const int id = static_cast<int>(file.records[r].lnN);
    const int t = id / 1000;
    ASSERT_TRUE(0 <= t && t < kThreads) << "record " << r;
    // The pair of one append stands together, and each thread's pairs come in its order.
    EXPECT_EQ(file.records[r + 1].lnN, id + 0.5) << "record " << r + 1;
    EXPECT_EQ(id % 1000, nextOfThread[t]++) << "record " << r;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextOfThread[t], kPairsEach);
}

}  // namespace
