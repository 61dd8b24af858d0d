#include "core/result_take_back.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/result_records.h"
#include "platform/video_memory.h"
#include "tests/support/harness.h"

namespace {

// Record k of a test file: ln R = k and ln N = k + 0.25, both exact in the file's reals.
std::string Record(int k) {
  const ResultRecordBytes bytes = EncodeResultRecord({static_cast<double>(k), k + 0.25});
  return std::string(bytes.begin(), bytes.end());
}

std::string Records(int count) {
  std::string bytes;
  for (int k = 0; k < count; ++k) bytes += Record(k);
  return bytes;
}

class TakeBackResultPairTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return directory_.Path() + "/" + name; }
  ScratchDirectory directory_;
};

TEST_F(TakeBackResultPairTest, CutsTheLastTwoWholeRecordsAndTellsThePairLeftAtTheEnd) {
  struct Case {
    int line;
    std::string before;
    std::string after;
    bool removed;
    int recordsLeft;
    int lastPairFirst;  // the record that begins the pair left at the end; -1 for none
  };
  const std::string torn = "\x81\x01\x02\x03\x04";  // part of a record
  const Case cases[] = {
      {__LINE__, "", "", false, 0, -1},
      {__LINE__, Records(1), Records(1), false, 1, -1},
      {__LINE__, Records(1) + torn, Records(1) + torn, false, 1, -1},  // left alone as it is
      {__LINE__, Records(2), "", true, 0, -1},
      {__LINE__, Records(3), Records(1), true, 1, -1},
      {__LINE__, Records(4), Records(2), true, 2, 0},
      {__LINE__, Records(6) + torn, Records(4), true, 4, 2},  // a trailing part goes with the pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    directory_.WriteFile("SUN.DAT", c.before);
    ResultTakeBack done;
    done.recordsLeft = -1;
    EXPECT_EQ(TakeBackResultPair(PathOf("SUN.DAT"), &done), std::nullopt);
    EXPECT_EQ(directory_.ReadFile("SUN.DAT"), c.after);
    EXPECT_EQ(done.removed, c.removed);
    EXPECT_EQ(done.recordsLeft, c.recordsLeft);
    ASSERT_EQ(done.lastPair.has_value(), c.lastPairFirst >= 0);
    if (done.lastPair) {
      EXPECT_EQ(done.lastPair->first.lnR, c.lastPairFirst);
      EXPECT_EQ(done.lastPair->first.lnN, c.lastPairFirst + 0.25);
      EXPECT_EQ(done.lastPair->second.lnR, c.lastPairFirst + 1);
      EXPECT_EQ(done.lastPair->second.lnN, c.lastPairFirst + 1.25);
    }
  }
}

TEST_F(TakeBackResultPairTest, AMissingFileIsAnErrorAndIsNotCreated) {
  ResultTakeBack done;
  const auto error = TakeBackResultPair(PathOf("NONE.DAT"), &done);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->step, ResultTakeBackError::Step::Open);
  EXPECT_EQ(error->errnoValue, ENOENT);
  EXPECT_NE(error->text.find("NONE.DAT: "), std::string::npos);
  EXPECT_FALSE(directory_.Exists("NONE.DAT"));
}

// Another program's append or read holds the lock of the whole file: the cut waits for it. (A
// cut that did not wait could be seen at any time; one that waits can never be seen early, so
// the check below cannot fail by the machine's speed.)
TEST_F(TakeBackResultPairTest, WaitsWhileAnotherHoldsTheLockOfTheFile) {
  directory_.WriteFile("SUN.DAT", Records(4));
  const int other = ::open(PathOf("SUN.DAT").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
  std::atomic<bool> finished = false;
  std::thread cut([&] {
    ResultTakeBack done;
    EXPECT_EQ(TakeBackResultPair(PathOf("SUN.DAT"), &done), std::nullopt);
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

Seen RunAndWatch(const std::string& keys) {
  Seen seen;
  const ScriptRun run = RunScript(keys, [&seen](headless::WaitKind kind, int ms) {
    if (kind == headless::WaitKind::Key) {
      seen.panels.push_back(ResultsPanel());
      seen.asked.push_back(TextMismatch(0, 340, kQuestion, 12).empty());
      return;
    }
    for (const char* text : {"Ziadne meranie", "Meranie zmazane", "Nedefinovany subor"})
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
