#include "core/result_append.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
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

// The pair of measurement k: rasters 8 and 4, counts k + 1 and k + 2.
ResultRecord First(int k) { return {std::log(8.0), std::log(k + 1.0)}; }
ResultRecord Second(int k) { return {std::log(4.0), std::log(k + 2.0)}; }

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

std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> EncodeBytes(const ResultRecord& record) {
  const ResultRecordBytes bytes = EncodeResultRecord(record);
  return {bytes.begin(), bytes.end()};
}

// A result file of `size` bytes: the pairs of measurements 100, 101, ..., and where `size` is no
// whole number of pairs, a cut-short record of `value` bytes after them.
std::vector<std::uint8_t> Measurements(std::size_t size, std::uint8_t value = 7) {
  std::vector<std::uint8_t> bytes;
  for (int k = 100; bytes.size() + 24 <= size; ++k) bytes = Concatenated({bytes, PairBytes(k)});
  bytes.resize(size, value);
  return bytes;
}

class ResultAppendTest : public ScratchDirectoryTest {};

TEST_F(ResultAppendTest, CreatesAMissingFileAndAppendsAfterTheLastWholeRecord) {
  struct Case {
    int line;
    std::vector<std::uint8_t> before;  // empty with `missing`: no file at all
    bool missing;
    std::vector<std::uint8_t> after;
  };
  const Case cases[] = {
      {__LINE__, {}, true, PairBytes(1)},
      {__LINE__, {}, false, PairBytes(1)},
      {__LINE__, Measurements(24), false, Concatenated({Measurements(24), PairBytes(1)})},
      // A cut-short record at the end is written over, as the old program did.
      {__LINE__, Measurements(25), false, Concatenated({Measurements(24), PairBytes(1)})},
      {__LINE__, Measurements(35), false, Concatenated({Measurements(24), PairBytes(1)})},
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
  const Case cases[] = {
      {__LINE__, 1008, 1012},  // the first record is cut short
      {__LINE__, 1008, 1028},  // the first record fits, the second is cut short
      {__LINE__, 1008, 1008},  // nothing fits
      {__LINE__, 1013, 1028},  // over a cut-short record, whose bytes come back
      {__LINE__, 1013, 1011},  // over part of a cut-short record, whose bytes come back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::uint8_t> before = Measurements(c.before, 0x5A);
    WriteFileBytes("SUN.DAT", before);
    std::optional<ResultAppendError> error;
    {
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
              Concatenated({Measurements(c.before / 12 * 12), PairBytes(2)}));
  }
}

TEST_F(ResultAppendTest, FailuresToOpenAreAnsweredWithTheirErrnoAndText) {
  std::filesystem::create_directory("DIR.DAT");
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0600), 0);
  ASSERT_EQ(::symlink("NOWHERE.DAT", "DANGLING.DAT"), 0);
  WriteFileBytes("plain.txt", Text("a note"));
  ASSERT_EQ(::symlink("plain.txt/SUN.DAT", "THROUGH_FILE.DAT"), 0);
  struct Case {
    int line;
    const char* path;
    int errnoValue;
    const char* text;
  };
  const Case cases[] = {
      {__LINE__, "DIR.DAT", EISDIR, "DIR.DAT: Is a directory"},
      {__LINE__, "PIPE.DAT", ESPIPE, "PIPE.DAT: Illegal seek"},
      {__LINE__, "missing/SUN.DAT", ENOENT, "missing/SUN.DAT: No such file or directory"},
      // A link to nothing is not created through.
      {__LINE__, "DANGLING.DAT", ENOENT, "DANGLING.DAT: No such file or directory"},
      // A link whose target goes through a file as if it were a folder.
      {__LINE__, "THROUGH_FILE.DAT", ENOTDIR, "THROUGH_FILE.DAT: Not a directory"},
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
  WriteFileBytes("mine.DAT", Measurements(24));
  WriteFileBytes("victim.DAT", Measurements(48));
  ASSERT_EQ(::symlink("mine.DAT", "OWN.DAT"), 0);
  ASSERT_EQ(::symlink("victim.DAT", "PLANTED.DAT"), 0);

  EXPECT_EQ(AppendResultPair("OWN.DAT", First(1), Second(1)), std::nullopt);
  EXPECT_EQ(ReadFileBytes("mine.DAT"), Concatenated({Measurements(24), PairBytes(1)}));
  EXPECT_TRUE(std::filesystem::is_symlink("OWN.DAT"));

  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user here";
  ASSERT_EQ(::lchown("PLANTED.DAT", kOtherUser, kOtherUser), 0);
  const auto error = AppendResultPair("PLANTED.DAT", First(1), Second(1));
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->errnoValue, EACCES);
  EXPECT_EQ(error->text, "PLANTED.DAT: symbolic link of another user, not followed");
  EXPECT_EQ(ReadFileBytes("victim.DAT"), Measurements(48));
}

// The record of raster `raster` and count `count` with its lnR `ulps` units of the last place
// of a Real6 (2^-39 of the exponent's power of two) away from the logarithm.
std::vector<std::uint8_t> RecordOffBy(int raster, int count, int ulps) {
  ResultRecordBytes bytes = EncodeResultRecord({std::log(static_cast<double>(raster)), std::log(static_cast<double>(count))});
  std::uint64_t mantissa = 0;  // the 39 bits of bytes 1..5 under the sign
  for (int k = 5; k >= 1; --k) mantissa = mantissa << 8 | bytes[k];
  mantissa += static_cast<std::uint64_t>(ulps);
  for (int k = 1; k <= 5; ++k, mantissa >>= 8) bytes[k] = static_cast<std::uint8_t>(mantissa);
  return {bytes.begin(), bytes.end()};
}

// Only a result file is appended to: empty, or whole pairs of records of whole rasters 1..32768
// and whole counts of at least 1, perhaps followed by a cut-short record. Anything else called
// NAME.DAT (a text, a picture, another program's data) keeps every byte.
TEST_F(ResultAppendTest, AnythingButAResultFileIsRefusedAndKeepsEveryByte) {
  std::string hundredThousand;
  while (hundredThousand.size() < 100000) hundredThousand += "The observations of the night of 3 May, by hand.\n";
  hundredThousand.resize(100000);
  const std::vector<std::uint8_t> png = Text("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x01\xe0\x08\x02\0\0\0");
  struct Case {
    int line;
    std::vector<std::uint8_t> before;
    bool resultFile;
  };
  const Case cases[] = {
      {__LINE__, Text("precious"), false},
      {__LINE__, Text(hundredThousand), false},
      {__LINE__, png, false},
      {__LINE__, Bytes(24, 0xFF), false},
      {__LINE__, Bytes(5, 7), false},                                        // a cut-short record alone
      {__LINE__, Measurements(36), false},                                   // a record without its partner
      {__LINE__, Concatenated({Measurements(48), Text("and a note.")}), true},  // 11 bytes: a cut-short record
      {__LINE__, Concatenated({Measurements(48), Text("and a note!!")}), false},  // 12 bytes: a record of text
      {__LINE__, Concatenated({Measurements(24), RecordOffBy(8, 100, 0), RecordOffBy(3, 7, 2)}), true},
      // Within a Real6's rounding of the logarithm, as the old program's arithmetic wrote it.
      {__LINE__, Concatenated({RecordOffBy(8, 1000, 8), RecordOffBy(4, 3000, -8)}), true},
      // ln 8.5: no whole raster.
      {__LINE__, Concatenated({EncodeBytes({std::log(8.5), std::log(10.0)}), RecordOffBy(4, 3, 0)}), false},
      // Rasters beyond 32768, and a count below 1.
      {__LINE__, Concatenated({RecordOffBy(65536, 10, 0), RecordOffBy(4, 3, 0)}), false},
      {__LINE__, Concatenated({EncodeBytes({std::log(8.0), -std::log(2.0)}), RecordOffBy(4, 3, 0)}), false},
      // The largest raster and a record of zeros (raster 1, count 1) are what a measurement can write.
      {__LINE__, Concatenated({RecordOffBy(32768, 1, 0), Bytes(12, 0)}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFileBytes("SUN.DAT", c.before);
    const auto error = AppendResultPair("SUN.DAT", First(1), Second(1));
    if (c.resultFile) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(ReadFileBytes("SUN.DAT"),
                Concatenated({std::vector<std::uint8_t>(c.before.begin(), c.before.end() - static_cast<long>(c.before.size() % 12)),
                              PairBytes(1)}));
      continue;
    }
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->step, ResultAppendError::Step::Refused);
    EXPECT_EQ(error->Report(), "the records could not be appended: SUN.DAT: not a result file of (ln R, ln N) pairs, left as it was");
    EXPECT_EQ(ReadFileBytes("SUN.DAT"), c.before);
  }
}

// The pairs of one call go in whole or not at all: a limit that leaves room for some of them
// leaves the file as it was, down to the byte.
TEST_F(ResultAppendTest, PairsThatDoNotAllFitLeaveNoneOfThem) {
  const std::vector<ResultPair> pairs = {{First(1), Second(1)}, {First(2), Second(2)}, {First(3), Second(3)}, {First(4), Second(4)}};
  for (const rlim_t limit : {48 + 24, 48 + 24 * 3 + 5}) {
    SCOPED_TRACE(limit);
    WriteFileBytes("SUN.DAT", Measurements(48));
    std::optional<ResultAppendError> error;
    {
      FileSizeLimit limited(limit);
      error = AppendResultPairs("SUN.DAT", pairs);
    }
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->step, ResultAppendError::Step::Write);
    EXPECT_EQ(ReadFileBytes("SUN.DAT"), Measurements(48));
  }
  EXPECT_EQ(AppendResultPairs("SUN.DAT", pairs), std::nullopt);
  EXPECT_EQ(ReadFileBytes("SUN.DAT"), Concatenated({Measurements(48), PairBytes(1), PairBytes(2), PairBytes(3), PairBytes(4)}));

  // A file that the append was to make is not made at all.
  std::optional<ResultAppendError> error;
  {
    FileSizeLimit limited(24 * 2);
    error = AppendResultPairs("NEW.DAT", pairs);
  }
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->text, "NEW.DAT: File too large");
  EXPECT_FALSE(std::filesystem::exists("NEW.DAT"));
}

// Every link on the way to the file must be the user's own, not only the first: a link of the
// user's that leads through another user's link is refused, whoever owns the file at its end.
TEST_F(ResultAppendTest, EveryLinkOfAChainIsTheUsersOwnOrTheAppendIsRefused) {
  WriteFileBytes("victim.DAT", Measurements(48));
  std::filesystem::create_directory("folder");
  WriteFileBytes("folder/inner.DAT", Measurements(24));
  ASSERT_EQ(::symlink("hop", "BIG.DAT"), 0);
  ASSERT_EQ(::symlink("victim.DAT", "hop"), 0);
  ASSERT_EQ(::symlink("folder", "through"), 0);
  ASSERT_EQ(::symlink("through/inner.DAT", "DEEP.DAT"), 0);
  // The user's own chain is followed to its end, through a linked folder too.
  EXPECT_EQ(AppendResultPair("BIG.DAT", First(1), Second(1)), std::nullopt);
  EXPECT_EQ(ReadFileBytes("victim.DAT"), Concatenated({Measurements(48), PairBytes(1)}));
  EXPECT_EQ(AppendResultPair("DEEP.DAT", First(1), Second(1)), std::nullopt);
  EXPECT_EQ(ReadFileBytes("folder/inner.DAT"), Concatenated({Measurements(24), PairBytes(1)}));

  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user here";
  const std::vector<std::uint8_t> victim = ReadFileBytes("victim.DAT");
  const std::vector<std::uint8_t> inner = ReadFileBytes("folder/inner.DAT");
  for (const char* strangers : {"hop", "through"}) {
    SCOPED_TRACE(strangers);
    ASSERT_EQ(::lchown(strangers, kOtherUser, kOtherUser), 0);
    for (const char* name : {"BIG.DAT", "DEEP.DAT"}) {
      const auto error = AppendResultPair(name, First(2), Second(2));
      if (std::string(name) == (std::string(strangers) == "hop" ? "DEEP.DAT" : "BIG.DAT")) continue;
      ASSERT_NE(error, std::nullopt) << name;
      EXPECT_EQ(error->errnoValue, EACCES);
      EXPECT_EQ(error->text, std::string(name) + ": symbolic link of another user, not followed");
    }
    ASSERT_EQ(::lchown(strangers, ::geteuid(), ::getegid()), 0);
  }
  EXPECT_EQ(ReadFileBytes("victim.DAT"), Concatenated({victim, PairBytes(2)})) << "appended once, through the user's own links";
  EXPECT_EQ(ReadFileBytes("folder/inner.DAT"), Concatenated({inner, PairBytes(2)}));
}

TEST_F(ResultAppendTest, ThreadsAppendingToOneFileKeepEveryPairWholeAndAdjacent) {
  constexpr int kThreads = 8;
  constexpr int kPairsEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int k = 0; k < kPairsEach; ++k) {
        const int id = t * 1000 + k;
        EXPECT_EQ(AppendResultPair("SUN.DAT", First(id), Second(id)), std::nullopt);
      }
    });
  for (std::thread& thread : threads) thread.join();

  const DecodedResultFile file = DecodeResultFile(ReadFileBytes("SUN.DAT"));
  ASSERT_EQ(file.records.size(), 2u * kThreads * kPairsEach);
  EXPECT_EQ(file.tornBytes, 0u);
  std::vector<int> nextOfThread(kThreads, 0);
  for (std::size_t r = 0; r < file.records.size(); r += 2) {
    const int id = static_cast<int>(std::llround(std::exp(file.records[r].lnN))) - 1;
    const int t = id / 1000;
    ASSERT_TRUE(0 <= t && t < kThreads) << "record " << r;
    // The pair of one append stands together, and each thread's pairs come in its order.
    EXPECT_EQ(EncodeResultRecord(file.records[r + 1]), EncodeResultRecord(Second(id))) << "record " << r + 1;
    EXPECT_EQ(id % 1000, nextOfThread[t]++) << "record " << r;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextOfThread[t], kPairsEach);
}

}  // namespace
