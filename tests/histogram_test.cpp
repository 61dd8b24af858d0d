#include "analysis/histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/level_histogram.h"
#include "core/app_state.h"
#include "image/image_store.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "tests/cursor_scene.h"
#include "tests/support/harness.h"

namespace {

using Counts = std::array<std::int64_t, 256>;

constexpr int kBackground = 2, kGuide = 6, kOutsideBar = 10, kInsideBar = 15, kMarkXor = 14;

int LevelX(int level) { return 3 + level; }

// The rows of a level's bar: the bar's colours counted up from the bottom of the view.
int BarRows(int level) {
  int rows = 0;
  for (int y = 257; y >= 3 && (Pixel(LevelX(level), y) == kOutsideBar || Pixel(LevelX(level), y) == kInsideBar); --y)
    ++rows;
  return rows;
}

// How high a bar should stand: 1 row for a single pixel, all 255 for the largest count, and the
// logarithm of the count in between, in real arithmetic.
double ExpectedRows(std::int64_t count, std::int64_t most) {
  return 1 + 254 * std::log(static_cast<double>(count)) / std::log(static_cast<double>(most));
}

// An image of level 0 with a few pixels of known levels: one of level 50, ten of 60, a hundred
// of 70, a thousand of 80, ten thousand of 90 and three of 255.
struct KnownLevels {
  int level;
  int count;
};
constexpr KnownLevels kKnown[] = {{50, 1}, {60, 10}, {70, 100}, {80, 1000}, {90, 10000}, {255, 3}};
constexpr std::int64_t kZeros = 512 * 510 - (1 + 10 + 100 + 1000 + 10000 + 3);

void FillKnownLevels() {
  int next = 0;
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) WritePixel(column, row, 0);
  for (const KnownLevels& known : kKnown)
    for (int k = 0; k < known.count; ++k, ++next) WritePixel(1 + next % 512, 1 + next / 512, static_cast<std::uint8_t>(known.level));
}

TEST(RegionHistogramTest, CountsEveryPixelOfTheRegionWhateverTheWindow) {
  struct Case {
    int line;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {__LINE__, 1, 1, 512, 510},
      {__LINE__, 250, 250, 260, 260},  // across the four blocks of the store
      {__LINE__, 257, 256, 512, 510},  // one block only
      {__LINE__, 512, 510, 512, 510},  // a single pixel
      {__LINE__, 1, 100, 512, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillSceneImage();
    AppState& app = App();
    app.regionX1 = c.x1;
    app.regionY1 = c.y1;
    app.regionX2 = c.x2;
    app.regionY2 = c.y2;
    app.filterLow = 100;
    app.filterHigh = 120;
    Counts expected{};
    for (int row = c.y1; row <= c.y2; ++row)
      for (int column = c.x1; column <= c.x2; ++column) ++expected[SceneBrightness(column, row)];
    EXPECT_EQ(RegionHistogram(), expected);
  }
}

// The picture drawn with the marks elsewhere: what the marks are put over.
video::Page PictureWithMarksAt(const HistogramMarks& marks) {
  DrawHistogram(RegionHistogram(), marks);
  return VisiblePage();
}

int PixelOn(const video::Page& page, int x, int y) { return page[y * video::kWidth + x]; }

TEST(HistogramPictureTest, BarsStandOnALogarithmicScaleOfTheCount) {
  HeadlessSession session;
  FillKnownLevels();
  DrawHistogram(RegionHistogram(), {40, 85, false});

  EXPECT_EQ(BarRows(0), 255) << "the largest count fills the view's height";
  EXPECT_EQ(BarRows(50), 1) << "a single pixel still shows";
  for (const KnownLevels& known : kKnown) {
    SCOPED_TRACE(known.level);
    EXPECT_LE(std::abs(BarRows(known.level) - ExpectedRows(known.count, kZeros)), 0.5);
  }
  // Inside the window the bars are white, outside a middle grey.
  EXPECT_EQ(Pixel(LevelX(0), 3), kOutsideBar);
  EXPECT_EQ(Pixel(LevelX(50), 257), kInsideBar);
  EXPECT_EQ(Pixel(LevelX(80), 257), kInsideBar);
  EXPECT_EQ(Pixel(LevelX(90), 257), kOutsideBar);
  EXPECT_EQ(Pixel(LevelX(255), 257), kOutsideBar);

  // Levels without pixels show the background and the dashed guides at the powers of ten: 10
  // to 10000 where the bars of those counts end, and 100000 above them.
  std::vector<int> guideRows;
  for (int y = 3; y <= 257; ++y) {
    bool guide = false;
    for (int level = 100; level <= 250; ++level) {
      const int colour = Pixel(LevelX(level), y);
      ASSERT_TRUE(colour == kBackground || colour == kGuide) << "level " << level << " row " << y;
      guide |= colour == kGuide;
    }
    if (guide) guideRows.push_back(y);
  }
  std::vector<int> expectedRows;
  for (int level : {90, 80, 70, 60}) expectedRows.push_back(258 - BarRows(level));
  ASSERT_EQ(guideRows.size(), 5u);
  EXPECT_LE(std::abs(258 - ExpectedRows(100000, kZeros) - guideRows[0]), 0.5);
  EXPECT_EQ(std::vector<int>(guideRows.begin() + 1, guideRows.end()), expectedRows);
}

TEST(HistogramPictureTest, MarksTheWindowAndShowsItsLevelsOnThePromptLine) {
  HeadlessSession session;
  FillKnownLevels();
  const video::Page under = PictureWithMarksAt({41, 84, false});
  DrawHistogram(RegionHistogram(), {40, 85, false});
  // The active (low) mark is solid, the other dashed, 4 rows on and 4 off: both put over the
  // picture with XOR in colour 14, so they show over bars and background alike.
  for (int y = 3; y <= 257; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Pixel(LevelX(40), y), PixelOn(under, LevelX(40), y) ^ kMarkXor);
    const bool dash = (y - 3) / 4 % 2 == 0;
    EXPECT_EQ(Pixel(LevelX(85), y), PixelOn(under, LevelX(85), y) ^ (dash ? kMarkXor : 0));
  }
  EXPECT_EQ(TextMismatch(0, 340, "Dolna:", 10), "");
  EXPECT_EQ(TextMismatch(56, 340, " 40", 15), "") << "the active mark's level in white";
  EXPECT_EQ(TextMismatch(80, 340, "  Horna:  85", 10), "");
  EXPECT_EQ(TextMismatch(176, 340, "   Tab , <- , -> , Home , End , Enter , Esc", 10), "");

  // Both marks on one level: one solid mark, the high one active.
  const video::Page beneath = PictureWithMarksAt({46, 46, true});
  DrawHistogram(RegionHistogram(), {45, 45, true});
  for (int y = 3; y <= 257; ++y) ASSERT_EQ(Pixel(LevelX(45), y), PixelOn(beneath, LevelX(45), y) ^ kMarkXor) << y;
  EXPECT_EQ(TextMismatch(56, 340, " 45", 10), "");
  EXPECT_EQ(TextMismatch(152, 340, " 45", 15), "");
}

TEST(HistogramCommandTest, KeysAndClicksMoveTheMarksAndEnterMakesThemTheWindow) {
  struct Case {
    int line;
    int low, high;  // the window before H
    const char* keys;
    int endLow, endHigh;
  };
  const Case cases[] = {
      {__LINE__, 0, 255, "{Right}{Right}{Enter}", 2, 255},  // the low mark is active first
      {__LINE__, 0, 255, "{End}{End}{Enter}", 20, 255},
      {__LINE__, 0, 255, "{Home}{Left}{Enter}", 0, 255},    // not below 0
      {__LINE__, 0, 255, "{Tab}{Home}{Left}{Enter}", 0, 244},
      {__LINE__, 0, 255, "{Tab}{Right}{End}{Enter}", 0, 255},  // not above 255
      {__LINE__, 100, 105, "{End}{Enter}", 105, 105},       // the low mark stops at the high one
      {__LINE__, 100, 105, "{Tab}{Home}{Enter}", 100, 100},  // and the high one at the low one
      {__LINE__, 100, 105, "{Tab}{Tab}{Right}{Enter}", 101, 105},
      {__LINE__, 0, 255, "{Right}x{Up}{PgDn}{F3}{Enter}", 1, 255},  // other keys do nothing
      {__LINE__, 0, 255, "{Click 103,100}{Enter}", 100, 255},  // the nearer mark
      {__LINE__, 0, 255, "{Click 250,100}{Enter}", 0, 247},
      {__LINE__, 0, 255, "{Click 250,100}{Left}{Enter}", 0, 246},  // the clicked mark is active
      {__LINE__, 100, 200, "{Click 153,10}{Enter}", 150, 200},  // halfway: the active one
      {__LINE__, 100, 200, "{Tab}{Click 153,10}{Enter}", 100, 150},
      {__LINE__, 100, 200, "{Click 154,10}{Enter}", 100, 151},
      {__LINE__, 100, 200, "{Click 13,257}{Enter}", 10, 200},   // below the window
      {__LINE__, 50, 50, "{Click 63,100}{Enter}", 50, 60},      // above it
      {__LINE__, 100, 200, "{Click 300,100}{Click 2,100}{Enter}", 100, 200},  // beside the view
      {__LINE__, 0, 255, "{Right}{Tab}{Left}{Esc}", 0, 255},  // Esc keeps the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(c.keys);
    FillKnownLevels();
    App().filterLow = c.low;
    App().filterHigh = c.high;
    HistogramCommand();
    EXPECT_EQ(App().filterLow, c.endLow);
    EXPECT_EQ(App().filterHigh, c.endHigh);
  }
}

// A screen in which neighbouring pixels differ, so that anything not put back exactly shows.
void PaintPattern() {
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) gfx::PutPixel(x, y, (x * 7 + y * 3 + x * y) % 16);
}

TEST(HistogramCommandTest, EscPutsTheScreenBackExactlyAndKeepsTheDrawingColour) {
  HeadlessSession session("{Right}{Tab}{Left}{Click 100,100}{Esc}");
  FillKnownLevels();
  PaintPattern();
  gfx::SetColor(13);
  const video::Page before = VisiblePage();
  int keyWaits = 0;
  headless::SetWaitObserver([&](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key && ++keyWaits == 1) {
      EXPECT_EQ(Pixel(LevelX(60), 257), kInsideBar) << "the histogram shows";
    }
  });
  HistogramCommand();
  EXPECT_EQ(keyWaits, 5);
  EXPECT_TRUE(VisiblePage() == before) << ChangedOutside(before, 1, 1, 0, 0);
  EXPECT_EQ(gfx::GetColor(), 13);
}

}  // namespace
