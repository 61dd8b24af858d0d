// The window's keys H, W, X and ? (F1) in whole runs of the program on the test image.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "platform/video_memory.h"
#include "tests/support/harness.h"

namespace {

using video::Page;

constexpr const char* kTestImage = "{Enter}{Enter}tnvlastny{Enter}";
// O from the start cursor (256, 255): the first corner at column 236, row 245, the second at
// column 266, row 265.
constexpr const char* kRegion = "o{Home}{Home}{PgUp}{Enter}{End}{End}{End}{PgDn}{PgDn}{Enter}";
constexpr int kRegionX1 = 236, kRegionY1 = 245, kRegionX2 = 266, kRegionY2 = 265;

// The visible page at every key wait of a run; the last is the screen when the script has run
// out.
std::vector<Page> KeyWaitScreens(const std::string& keys) {
  std::vector<Page> screens;
  const ScriptRun run = RunScript(keys, [&screens](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key) screens.push_back(video::Vram().pages[0]);
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.consoleLines, "");
  return screens;
}

// The screen at the k-th key wait from the end (1: after the last key).
const Page& BeforeEnd(const std::vector<Page>& screens, std::size_t k) { return screens.at(screens.size() - k); }

void Show(const Page& page) { video::Vram().pages[0] = page; }

int PixelOn(const Page& page, int x, int y) { return page[y * video::kWidth + x]; }

// The brightness of (column, row) in the .VLS file's bytes: four blocks of 255 rows of 256
// columns, the left upper quarter first, then the right upper, the left lower, the right lower.
int FilePixel(const std::string& vls, int column, int row) {
  const int block = (row > 255 ? 2 : 0) + (column > 256 ? 1 : 0);
  const int offset = block * 65280 + ((row - 1) % 255) * 256 + (column - 1) % 256;
  return static_cast<std::uint8_t>(vls.at(static_cast<std::size_t>(offset)));
}

class WindowKeysTest : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
};

TEST_F(WindowKeysTest, HShowsTheHistogramOfTheRegionOfTheTestImage) {
  const std::vector<Page> screens = KeyWaitScreens(std::string(kTestImage) + kRegion + "h{Esc}");
  const std::string vls = directory_.ReadFile("vlastny.VLS");
  ASSERT_EQ(vls.size(), 261120u);
  std::array<std::int64_t, 256> counts{};
  for (int row = kRegionY1; row <= kRegionY2; ++row)
    for (int column = kRegionX1; column <= kRegionX2; ++column) ++counts[FilePixel(vls, column, row)];
  std::int64_t most = 0;
  for (std::int64_t count : counts) most = std::max(most, count);
  ASSERT_GT(most, 1);

  const Page& histogram = BeforeEnd(screens, 2);
  // Levels 0 and 255 carry the marks of the window 0..255; every other level's bar stands as
  // high as the logarithm of its count says, in white (inside the window).
  for (int level = 1; level <= 254; ++level) {
    SCOPED_TRACE(level);
    const int x = 3 + level;
    int rows = 0;
    while (rows < 255 && PixelOn(histogram, x, 257 - rows) == 15) ++rows;
    if (counts[level] == 0) {
      EXPECT_EQ(rows, 0);
    } else {
      EXPECT_LE(std::abs(rows - (1 + 254 * std::log(static_cast<double>(counts[level])) / std::log(static_cast<double>(most)))), 0.5);
    }
    for (int y = 3; y <= 257 - rows; ++y) ASSERT_NE(PixelOn(histogram, x, y), 15) << "above the bar, row " << y;
  }
  Show(histogram);
  EXPECT_EQ(TextMismatch(56, 340, "  0", 15), "");
  EXPECT_EQ(TextMismatch(152, 340, "255", 10), "");
  EXPECT_TRUE(BeforeEnd(screens, 3) == BeforeEnd(screens, 1)) << "Esc puts back the screen before H";
}

TEST_F(WindowKeysTest, HsEnterGivesTheSameScreenAndTheSameMeasurementAsF) {
  // The low mark 0 + 10 + 10 + 1, then the high one 255 - 10 - 10 - 1.
  const std::vector<Page> byH =
      KeyWaitScreens(std::string(kTestImage) + kRegion + "h{End}{End}{Right}{Tab}{Home}{Home}{Left}{Enter}zv");
  const std::string fileByH = directory_.ReadFile("VLASTNY.DAT");
  ScratchDirectory other;
  const std::vector<Page> byF = KeyWaitScreens(std::string(kTestImage) + kRegion + "f21{Enter}234{Enter}zv");
  const std::string fileByF = other.ReadFile("VLASTNY.DAT");

  EXPECT_TRUE(BeforeEnd(byH, 3) == BeforeEnd(byF, 3)) << "the view and the filter field after the window is set";
  EXPECT_TRUE(BeforeEnd(byH, 2) == BeforeEnd(byF, 2)) << "the grid drawn in the colour F leaves";
  EXPECT_TRUE(BeforeEnd(byH, 1) == BeforeEnd(byF, 1)) << "the measurement's panel";
  ASSERT_EQ(fileByF.size(), 24u);
  EXPECT_EQ(fileByH, fileByF);
  Show(BeforeEnd(byH, 3));
  EXPECT_EQ(TextMismatch(440, 30, "21 - 234", 15), "");
}

// The colours W gives the test image's view through the window 0..60.
int Highlighted(int v) { return v > 60 ? 0 : static_cast<int>(std::floor(8 + 7.0 * v / 60 + 0.5)); }

TEST_F(WindowKeysTest, WKeepsTheHighlightThroughVPZANAndOffAgainGivesTheOldScreen) {
  const std::string setUp = std::string(kTestImage) + "f0{Enter}60{Enter}";
  const std::string later = "vpzanvlastny{Enter}";
  const std::vector<Page> highlighted = KeyWaitScreens(setUp + "w" + later);
  const std::string vls = directory_.ReadFile("vlastny.VLS");
  const Page& last = BeforeEnd(highlighted, 1);
  for (int y = 3; y <= 257; ++y)
    for (int x = 3; x <= 258; ++x) {
      const int column = 2 * (x - 3) + 2, row = 2 * (y - 3) + 2;
      ASSERT_EQ(PixelOn(last, x, y), Highlighted(FilePixel(vls, column, row))) << "(" << x << "," << y << ")";
    }
  Show(last);
  EXPECT_EQ(TextMismatch(450, 370, "Zvyraznene okno", 15), "") << "the status line shows the highlight after V cleared it";

  const Page off = BeforeEnd(KeyWaitScreens(setUp + "w" + later + "w"), 1);
  ScratchDirectory other;
  const Page never = BeforeEnd(KeyWaitScreens(setUp + later), 1);
  EXPECT_TRUE(off == never);
}

TEST_F(WindowKeysTest, XShowsFullResolutionWhereOMarksTheRegionInImageCoordinates) {
  const std::vector<Page> screens = KeyWaitScreens(std::string(kTestImage) + "xo{Right}{Right}{Right}{Enter}{Down}{Down}{Enter}");
  EXPECT_EQ(App().regionX1, 259);
  EXPECT_EQ(App().regionY1, 255);
  EXPECT_EQ(App().regionX2, 259);
  EXPECT_EQ(App().regionY2, 257);
  Show(BeforeEnd(screens, 1));
  EXPECT_EQ(TextMismatch(440, 80, "259,255", 15), "");
  EXPECT_EQ(TextMismatch(440, 90, "259,257", 15), "");
  // The view shows columns and rows from 128 on: the corner lines stand one pixel a column.
  EXPECT_TRUE(AllColour(3 + 259 - 128, 3, 3 + 259 - 128, 257, 15));
  EXPECT_TRUE(AllColour(3, 3 + 255 - 128, 258, 3 + 255 - 128, 15));
  EXPECT_TRUE(AllColour(3, 3 + 257 - 128, 258, 3 + 257 - 128, 15));
}

TEST_F(WindowKeysTest, QuestionMarkAndF1ListTheKeysAndPutTheScreenBack) {
  const std::vector<Page> screens = KeyWaitScreens(std::string(kTestImage) + "v?{Up}{F1}x");
  // The keys after V: ? Up F1 x.
  for (std::size_t k : {4u, 2u}) {
    SCOPED_TRACE(k);
    Show(BeforeEnd(screens, k));
    EXPECT_EQ(TextMismatch(182, 30, "Klavesy", 14), "");
    EXPECT_EQ(TextMismatch(182, 50, "F      Filter: okno jasu", 15), "");
    EXPECT_EQ(TextMismatch(182, 190, "H      Histogram: okno jasu", 15), "");
    EXPECT_EQ(TextMismatch(182, 220, "U      Zmazat posledne", 15), "");
    EXPECT_EQ(TextMismatch(182, 240, "?,F1   Tento zoznam", 15), "");
    EXPECT_TRUE(AllColour(171, 21, 419, 21, 8)) << "the frame";
  }
  EXPECT_TRUE(BeforeEnd(screens, 3) == BeforeEnd(screens, 5)) << "the Up that closed the list is taken whole";
  EXPECT_TRUE(BeforeEnd(screens, 1) == BeforeEnd(screens, 5)) << "so is the x after F1's list";
}

}  // namespace
