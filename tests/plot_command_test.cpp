// korvalumetrika plot against the G command on the same result file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/graph.h"
#include "core/app_state.h"
#include "core/result_file.h"
#include "core/result_records.h"
#include "image/image_import.h"
#include "platform/headless.h"
#include "platform/video_memory.h"
#include "tests/support/binary_run.h"
#include "tests/support/harness.h"
#include "tests/support/result_file_bytes.h"

namespace {

// The bounds are inclusive, and the two areas do not touch: at y 450, x 420 and x 440 are compared
// with the screen while x 421 to 439 must be black.
bool Covered(int x, int y) {
  return (170 <= x && x <= 420 && 20 <= y && y <= 470) || (440 <= x && x <= 639 && 430 <= y && y <= 470);
}

// The records of measurements of (raster, count).
std::vector<ResultRecord> Measured(const std::vector<std::pair<int, int>>& measurements) {
  std::vector<ResultRecord> records;
  // Both fields hold natural logarithms, so raster and count must be above 0; a count of 0 would
  // give minus infinity.
  for (const auto& [raster, count] : measurements) records.push_back({std::log(raster), std::log(count)});
  return records;
}

// The screen that G shows for the file, at its wait for a key.
video::Page GraphScreen(const std::string& name) {
  // Zeroed first, so the page stays all colour 0 if no wait for a key is ever observed.
  video::Page shown{};
  HeadlessSession session("{Enter}");
  OpenResultFile(name);
  App().resultFileName = name;
  App().resultFileOpen = true;
  // The copy is taken during the wait, while the graph is still up. A later wait for a key would
  // overwrite it, so the last one counts.
  headless::SetWaitObserver([&](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key) shown = video::Vram().pages[0];
  });
  ShowGraph();
  // The observer holds a reference to the local page, so it has to be removed before this function
  // returns.
  headless::SetWaitObserver({});
  return shown;
}

// The grey that colour k is shown as.
int GreyOf(int colour) { return video::Expand6To8(static_cast<std::uint8_t>(4 * colour + 3)); }

TEST(PlotCommandTest, ThePictureIsWhatGShowsInItsAreasAndBlackElsewhere) {
  struct Case {
    int line;
    std::vector<ResultRecord> records;
    std::string torn;
  };
  const Case cases[] = {
      {__LINE__, {{std::log(8.0), std::log(1000.0)}, {std::log(4.0), std::log(3000.0)}}, ""},  // one measurement
      {__LINE__, Measured({{64, 9}, {32, 18}, {16, 60}, {8, 200}, {4, 735}, {2, 2980}, {1, 10900}}), "abc"},
      {__LINE__, Measured({{3, 245}, {7, 245}}), ""},           // a level line
      {__LINE__, Measured({{7, 3}, {7, 20}, {7, 55}}), ""},     // no line can be fitted
      // Damaged records of a result file are drawn as G draws them.
      {__LINE__, {{std::log(8.0), std::log(1000.0)}, {std::log(4.0), std::log(3000.0)}, {2.5, 3.5}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new directory for each case keeps a graf.png of an earlier case from being read as the
    // result of this one.
    ScratchDirectory directory;
    directory.WriteFile("GRAF.DAT", ResultFileBytes(c.records) + c.torn);
    const video::Page shown = GraphScreen("GRAF.DAT");

    const BinaryRun run = RunBinary(directory.Path(), {"plot", "GRAF.DAT", "-o", "graf.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The two sides must agree: the warning is absent exactly when no torn bytes were appended.
    // With "abc" both are false, otherwise both are true.
    EXPECT_EQ(run.err.find("bytes make no whole record") == std::string::npos, c.torn.empty()) << run.err;
    const Outcome<ImportedImage> picture = ReadGreyImage(directory.Path() + "/graf.png", {});
    ASSERT_TRUE(picture) << picture.reason();
    const GreyImage& grey = picture->grey;
    // The loops below index the pixels as 640 x 480, so a wrong size has to end the test here.
    ASSERT_EQ(grey.width, 640);
    ASSERT_EQ(grey.height, 480);
    int differences = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // Black is colour 0 sent through the same conversion, which expands the 6-bit level 4 * 0
        // + 3 = 3; colour 15 gives level 63.
        const int expected = GreyOf(Covered(x, y) ? shown[y * video::kWidth + x] : 0);
        // The counter rises only on a mismatch, because && skips it otherwise. The first five are
        // reported one by one, and the rest only add to the total checked at the end.
        if (grey.pixels[static_cast<std::size_t>(y) * 640 + x] != expected && differences++ < 5)
          ADD_FAILURE() << "(" << x << "," << y << "): " << int{grey.pixels[static_cast<std::size_t>(y) * 640 + x]}
                        << ", expected " << expected;
      }
    EXPECT_EQ(differences, 0);
  }
}

// Exit code 2 goes with an incomplete command line, 1 with a file that yields no graph.
TEST(PlotCommandTest, MistakesAndFilesWithoutAGraph) {
  ScratchDirectory directory;
  directory.WriteFile("EMPTY.DAT", "");
  directory.WriteFile("TORN.DAT", "12345");
  struct Case {
    int line;
    std::vector<std::string> arguments;
    int exitCode;
    std::string error;
  };
  const Case cases[] = {
      {__LINE__, {"plot", "EMPTY.DAT"}, 2, "korvalumetrika plot: no picture to write: give -o FILE.png\n"
                                           "Try 'korvalumetrika plot --help'.\n"},
      {__LINE__, {"plot", "-o", "x.png"}, 2, "korvalumetrika plot: no FILE.DAT given\nTry 'korvalumetrika plot --help'.\n"},
      {__LINE__, {"plot", "EMPTY.DAT", "-o", "x.png"}, 1, "korvalumetrika plot: EMPTY.DAT: holds no record, so there is no graph\n"},
      {__LINE__, {"plot", "TORN.DAT", "--output=x.png"}, 1,
       "korvalumetrika plot: TORN.DAT: the last 5 bytes make no whole record and are left out, as the graph leaves "
       "them out\nkorvalumetrika plot: TORN.DAT: holds no record, so there is no graph\n"},
      {__LINE__, {"plot", "NONE.DAT", "-o", "x.png"}, 1, "korvalumetrika plot: NONE.DAT: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = RunBinary(directory.Path(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.error);
    // The cases share one directory, so a picture written by one of them would fail the later ones
    // as well.
    EXPECT_FALSE(directory.Exists("x.png"));
  }
  const BinaryRun help = RunBinary(directory.Path(), {"plot", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the help free to change.
  EXPECT_EQ(help.out.rfind("usage: korvalumetrika plot FILE.DAT -o FILE.png\n", 0), 0u);
}

}  // namespace
