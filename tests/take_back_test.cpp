#include "core/result_take_back.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/result_append.h"
#include "core/result_records.h"
#include "platform/video_memory.h"
#include "tests/support/harness.h"

namespace {

// Record k of a test file: the logarithms of the whole numbers k + 2 and k + 5, as a
// measurement writes them.
ResultRecord RecordValue(int k) { return {std::log(k + 2.0), std::log(k + 5.0)}; }

std::string Record(int k) {
  const ResultRecordBytes bytes = EncodeResultRecord(RecordValue(k));
  return std::string(bytes.begin(), bytes.end());
}

std::string Records(int count, int from = 0) {
  std::string bytes;
  for (int k = from; k < from + count; ++k) bytes += Record(k);
  return bytes;
}

// The pair of records k and k + 1 as an append that put it at record k left it, in a file that
// it made `lengthAfter` bytes long.
AppendedPair Appended(int k, std::int64_t lengthAfter) {
  AppendedPair pair{k * kResultRecordBytes, lengthAfter, {}};
  const std::string bytes = Record(k) + Record(k + 1);
  std::copy(bytes.begin(), bytes.end(), pair.bytes.begin());
  return pair;
}

class TakeBackAppendedPairTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return directory_.Path() + "/" + name; }
  int OpenFile(const std::string& name) const { return ::open(PathOf(name).c_str(), O_RDWR | O_CLOEXEC); }
  ScratchDirectory directory_;
};

TEST_F(TakeBackAppendedPairTest, CutsOnlyThePairThatIsStillTheFilesLastAsItsAppendLeftIt) {
  struct Case {
    int line;
    std::string before;
    AppendedPair mine;
    std::string after;
    int lastPairFirst;  // the record that begins the pair left at the end; -1 for none
  };
  const std::string torn = "\x81\x01\x02\x03\x04";  // part of a record
  const std::string others = Record(0) + Record(1);  // another program's pair, in the place of ours
  const Case cases[] = {
      {__LINE__, Records(2), Appended(0, 24), "", -1},
      {__LINE__, Records(4), Appended(2, 48), Records(2), 0},
      {__LINE__, Records(6), Appended(4, 72), Records(4), 2},
      // Another program appended after ours: ours is no longer the last.
      {__LINE__, Records(6), Appended(2, 48), Records(6), -1},
      // A cut-short record after ours: the file is no longer as the append left it.
      {__LINE__, Records(4) + torn, Appended(2, 48), Records(4) + torn, -1},
      // Ours was taken away and another pair of the same length came in its place.
      {__LINE__, Records(2) + others, Appended(2, 48), Records(2) + others, -1},
      // The file is shorter than the append left it.
      {__LINE__, Records(2), Appended(2, 48), Records(2), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    directory_.WriteFile("SUN.DAT", c.before);
    const int fd = OpenFile("SUN.DAT");
    ASSERT_GE(fd, 0);
    ResultTakeBack done;
    done.recordsLeft = -1;
    EXPECT_EQ(TakeBackAppendedPair(fd, "SUN.DAT", c.mine, &done), std::nullopt);
    ::close(fd);
    EXPECT_EQ(directory_.ReadFile("SUN.DAT"), c.after);
    const bool removed = c.after != c.before;
    EXPECT_EQ(done.removed, removed);
    EXPECT_EQ(done.recordsLeft, static_cast<std::int64_t>(c.after.size()) / kResultRecordBytes);
    ASSERT_EQ(done.lastPair.has_value(), c.lastPairFirst >= 0);
    if (done.lastPair) {
      EXPECT_EQ(EncodeResultRecord(done.lastPair->first), EncodeResultRecord(RecordValue(c.lastPairFirst)));
      EXPECT_EQ(EncodeResultRecord(done.lastPair->second), EncodeResultRecord(RecordValue(c.lastPairFirst + 1)));
    }
  }
}

// Another program's append or read holds the lock of the whole file: the cut waits for it. (A
// cut that did not wait could be seen at any time; one that waits can never be seen early, so
// the check below cannot fail by the machine's speed.)
TEST_F(TakeBackAppendedPairTest, WaitsWhileAnotherHoldsTheLockOfTheFile) {
  directory_.WriteFile("SUN.DAT", Records(4));
  const int other = OpenFile("SUN.DAT");
  ASSERT_GE(other, 0);
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
  std::atomic<bool> finished = false;
  std::thread cut([&] {
    const int fd = OpenFile("SUN.DAT");
    ResultTakeBack done;
    EXPECT_EQ(TakeBackAppendedPair(fd, "SUN.DAT", Appended(2, 48), &done), std::nullopt);
    ::close(fd);
    finished = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(finished);
  EXPECT_EQ(directory_.ReadFile("SUN.DAT"), Records(4));
  lock.l_type = F_UNLCK;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
  cut.join();
  ::close(other);
  EXPECT_EQ(directory_.ReadFile("SUN.DAT"), Records(2));
}

// The whole program on the test image.
constexpr const char* kTestImage = "{Enter}{Enter}tnvlastny{Enter}";
constexpr const char* kQuestion = "Zmazat posledne meranie? (A/N)";

// The results panel's two value rectangles, as they were at some wait.
using Panel = std::vector<std::uint8_t>;
Panel ResultsPanel() {
  Panel panel;
  for (int y = 152; y <= 195; ++y)
    for (int x = 355; x <= 520; ++x) panel.push_back(static_cast<std::uint8_t>(Pixel(x, y)));
  return panel;
}

// What a run showed: the results panel at every key wait, whether the question stood on the
// prompt line at each, and the messages among those the command gives.
struct Seen {
  std::vector<Panel> panels;
  std::vector<bool> asked;
  std::vector<std::string> messages;

  // The panel at the k-th key wait counted from the end: 1 for the wait after the last key,
  // 2 for the one before the last key.
  const Panel& PanelBeforeEnd(std::size_t k) const { return panels[panels.size() - k]; }
  bool AskedBeforeEnd(std::size_t k) const { return asked[asked.size() - k]; }
};

// `meanwhile` runs at every key wait, as another program would between two keys.
Seen RunAndWatch(const std::string& keys, const std::function<void()>& meanwhile = {}) {
  Seen seen;
  const ScriptRun run = RunScript(keys, [&seen, &meanwhile](headless::WaitKind kind, int ms) {
    if (kind == headless::WaitKind::Key) {
      if (meanwhile) meanwhile();
      seen.panels.push_back(ResultsPanel());
      seen.asked.push_back(TextMismatch(0, 340, kQuestion, 12).empty());
      return;
    }
    for (const char* text : {"Ziadne meranie", "Meranie zmazane", "Nedefinovany subor", "Meranie nie je posledne",
                             "!! Zly format .DAT !!"})
      if (TextMismatch(450, 360, text, 15).empty()) seen.messages.push_back(text + ("/" + std::to_string(ms)));
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.consoleLines, "");
  return seen;
}

class TakeBackCommandTest : public ::testing::Test {
 protected:
  // The result file after the keys on the test image, starting from `bytes`.
  std::string FileAfter(const std::string& keys, const std::string& bytes = "") {
    directory_.WriteFile("VLASTNY.DAT", bytes);
    RunAndWatch(std::string(kTestImage) + keys);
    return directory_.ReadFile("VLASTNY.DAT");
  }
  ScratchDirectory directory_;
};

TEST_F(TakeBackCommandTest, UAfterVLeavesTheFileAsBeforeThatVAndShowsTheMeasurementBefore) {
  // Two measurements with different windows, the second taken back.
  const std::string first = FileAfter("v", Records(2));
  ASSERT_EQ(first.size(), 48u);
  directory_.WriteFile("VLASTNY.DAT", Records(2));
  const Seen seen = RunAndWatch(std::string(kTestImage) + "v" + "f100{Enter}200{Enter}v" + "u" + "a");
  EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), first) << "byte for byte as before the second V";
  // The keys after the selection: v f 1 0 0 Enter 2 0 0 Enter v u a.
  const Panel& afterFirstV = seen.PanelBeforeEnd(13);
  const Panel& afterSecondV = seen.PanelBeforeEnd(3);
  EXPECT_NE(afterFirstV, afterSecondV) << "the two measurements differ";
  EXPECT_TRUE(seen.AskedBeforeEnd(2)) << "the question stands while U waits for the answer";
  EXPECT_FALSE(seen.AskedBeforeEnd(1)) << "and is cleared after it";
  EXPECT_EQ(seen.PanelBeforeEnd(1), afterFirstV) << "the panel shows the measurement now last";
  EXPECT_EQ(seen.messages, std::vector<std::string>{"Meranie zmazane/500"});
}

TEST_F(TakeBackCommandTest, AnyAnswerButAChangesNothing) {
  for (const char* answer : {"n", "N", "{Esc}", "{Enter}", "{F2}", "b"}) {
    SCOPED_TRACE(answer);
    directory_.WriteFile("VLASTNY.DAT", Records(4));
    const Seen seen = RunAndWatch(std::string(kTestImage) + "v" + "u" + answer + "u" + "A");
    // The second U, answered with a capital A, takes back the V.
    EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), Records(4));
    // The keys after the selection: v u answer u A.
    EXPECT_TRUE(seen.AskedBeforeEnd(4));
    EXPECT_EQ(seen.PanelBeforeEnd(3), seen.PanelBeforeEnd(5)) << "the panel of the V stays after the refused answer";
    EXPECT_EQ(seen.messages, std::vector<std::string>{"Meranie zmazane/500"});
  }
}

TEST_F(TakeBackCommandTest, AFileOfFewerThanTwoRecordsIsRefusedWithoutAQuestion) {
  for (const std::string& bytes : {std::string(), Records(1), Records(1) + "\x01\x02\x03"}) {
    SCOPED_TRACE(bytes.size());
    directory_.WriteFile("VLASTNY.DAT", bytes);
    const Seen seen = RunAndWatch(std::string(kTestImage) + "ua");
    EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), bytes);
    EXPECT_EQ(seen.messages, std::vector<std::string>{"Ziadne meranie/500"});
    for (bool asked : seen.asked) EXPECT_FALSE(asked);
  }
}

TEST_F(TakeBackCommandTest, TakingBackTheOnlyMeasurementEmptiesThePanel) {
  const Seen seen = RunAndWatch(std::string(kTestImage) + "vua");
  EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), "");
  // The keys after the selection: v u a.
  EXPECT_EQ(seen.PanelBeforeEnd(1), seen.PanelBeforeEnd(4)) << "as it stood before the V";
  EXPECT_NE(seen.PanelBeforeEnd(1), seen.PanelBeforeEnd(3));
}

// The pair that `korvalumetrika count --append` writes for rasters beyond the window's R (300
// and 150, counts 4 and 16): after U it is the measurement shown, D = ln(16/4) / ln(300/150) = 2.
TEST_F(TakeBackCommandTest, ShowsAPairOfTheCountCommandWithRastersBeyondR) {
  const ResultRecordBytes larger = EncodeResultRecord({std::log(300.0), std::log(4.0)});
  const ResultRecordBytes smaller = EncodeResultRecord({std::log(150.0), std::log(16.0)});
  directory_.WriteFile("VLASTNY.DAT", std::string(larger.begin(), larger.end()) + std::string(smaller.begin(), smaller.end()));
  bool countsShown = false, dimensionShown = false;
  RunScript(std::string(kTestImage) + "vua", [&](headless::WaitKind kind, int) {
    if (kind != headless::WaitKind::Key) return;
    countsShown = TextMismatch(400, 154, "4,16", 15).empty();
    dimensionShown = TextMismatch(400, 184, "2.00000", 15).empty();
  });
  EXPECT_TRUE(countsShown) << "the counts of the pair now last";
  EXPECT_TRUE(dimensionShown) << "and its dimension";
}

TEST_F(TakeBackCommandTest, TheNextMeasurementFollowsTheLastRecordLeft) {
  const std::string measurement = FileAfter("f50{Enter}150{Enter}v");
  ASSERT_EQ(measurement.size(), 24u);
  EXPECT_EQ(FileAfter("vuaf50{Enter}150{Enter}v", Records(2)), Records(2) + measurement);
}

}  // namespace

namespace {

TEST_F(TakeBackCommandTest, NothingMeasuredInThisRunIsNothingToTakeBack) {
  // The file's pairs are of earlier runs, of the command line or of other windows.
  directory_.WriteFile("VLASTNY.DAT", Records(4));
  const Seen seen = RunAndWatch(std::string(kTestImage) + "ua");
  EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), Records(4));
  EXPECT_EQ(seen.messages, std::vector<std::string>{"Ziadne meranie/500"});
  for (bool asked : seen.asked) EXPECT_FALSE(asked);
}

// Another program appends its pair after the window's V: U removes nothing, whether the pair
// came before U was pressed or while its question waited for the answer.
TEST_F(TakeBackCommandTest, APairAppendedByAnotherProgramAfterOursKeepsBoth) {
  const std::string measurement = FileAfter("v");
  ASSERT_EQ(measurement.size(), 24u);
  const std::string others = Records(2, 7);
  struct Case {
    int line;
    bool duringQuestion;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {__LINE__, false, {"Meranie nie je posledne/500"}},
      {__LINE__, true, {"Meranie nie je posledne/500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    directory_.WriteFile("VLASTNY.DAT", Records(2));
    bool appended = false;
    const Seen seen = RunAndWatch(std::string(kTestImage) + "vua", [&] {
      const bool questionShown = TextMismatch(0, 340, kQuestion, 12).empty();
      if (appended || directory_.ReadFile("VLASTNY.DAT").size() != 48 || questionShown != c.duringQuestion) return;
      const ResultRecord first = DecodeResultRecord(reinterpret_cast<const std::uint8_t*>(others.data()));
      const ResultRecord second = DecodeResultRecord(reinterpret_cast<const std::uint8_t*>(others.data()) + kResultRecordBytes);
      ASSERT_EQ(AppendResultPair(directory_.Path() + "/VLASTNY.DAT", first, second), std::nullopt);
      appended = true;
    });
    ASSERT_TRUE(appended);
    EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), Records(2) + measurement + others);
    EXPECT_EQ(seen.messages, c.messages);
  }
}

TEST_F(TakeBackCommandTest, EachUTakesBackTheWindowsOwnMeasurementsLastFirst) {
  // Two measurements, then U twice; N of the same image between them keeps what the window
  // appended to its file.
  EXPECT_EQ(FileAfter("vf50{Enter}150{Enter}vuanvlastny{Enter}uaua", Records(2)), Records(2));
  const Seen seen = RunAndWatch(std::string(kTestImage) + "vua" + "ua");
  EXPECT_EQ(seen.messages, (std::vector<std::string>{"Meranie zmazane/500", "Ziadne meranie/500"}));
}

// V on a VLASTNY.DAT that is no result file: the measurement stands in the panel, the message
// says why nothing was written, the file keeps every byte, and U has nothing to take back.
TEST_F(TakeBackCommandTest, VOnAFileThatIsNoResultFileWritesNothingAndSaysSo) {
  std::string text;
  while (text.size() < 100000) text += "The observations of the night, by hand.\n";
  text.resize(100000);
  for (const std::string& bytes : {std::string("precious"), text, Records(3)}) {
    SCOPED_TRACE(bytes.size());
    directory_.WriteFile("VLASTNY.DAT", bytes);
    const Seen seen = RunAndWatch(std::string(kTestImage) + "vua");
    EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT"), bytes);
    EXPECT_EQ(seen.messages, (std::vector<std::string>{"!! Zly format .DAT !!/1000", "Ziadne meranie/500"}));
    EXPECT_NE(seen.PanelBeforeEnd(3), seen.PanelBeforeEnd(4)) << "the measurement is shown";
  }
}

}  // namespace
