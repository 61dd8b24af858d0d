#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "core/app_state.h"
#include "image/image_store.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"
#include "screen/cursor.h"
#include "screen/full_resolution.h"
#include "screen/graphics.h"
#include "screen/highlight.h"
#include "screen/image_view.h"
#include "screen/layout.h"
#include "tests/cursor_scene.h"
#include "tests/support/harness.h"

namespace {

// The highlight's grey for a value inside the window low..high, worked out in real arithmetic:
// the window stretched linearly from 8 (low) to 15 (high), to the nearest grey; a window of one
// value in 15.
int ExpectedHighlight(int v, int low, int high) {
  if (v < low || v > high) return 0;
  if (low == high) return 15;
  return static_cast<int>(std::floor(8 + 7.0 * (v - low) / (high - low) + 0.5));
}

void FillImageWith(std::uint8_t value) {
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) WritePixel(column, row, value);
}

std::string Where(int x, int y, int shown, int expected) {
  std::ostringstream out;
  out << "(" << x << "," << y << "): colour " << shown << ", expected " << expected;
  return out.str();
}

// Empty when every view pixel (x, y) has the colour `expected(x, y)`.
std::string ViewDiffers(const std::function<int(int x, int y)>& expected) {
  for (int y = kView.y1; y <= kView.y2; ++y)
    for (int x = kView.x1; x <= kView.x2; ++x)
      if (Pixel(x, y) != expected(x, y)) return Where(x, y, Pixel(x, y), expected(x, y));
  return {};
}

// Empty when the screen outside the view equals `before`: nothing is drawn over the frame.
std::string ChangedBesideTheView(const video::Page& before) {
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x)
      if (!kView.Holds(x, y) && Pixel(x, y) != before[y * video::kWidth + x])
        return Where(x, y, Pixel(x, y), before[y * video::kWidth + x]);
  return {};
}

void PaintScreen() {
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) gfx::PutPixel(x, y, (x + 3 * y) % 16);
}

TEST(HighlightTest, StretchesTheWindowFromGrey8AtItsLowEndTo15AtItsHighEnd) {
  struct Case {
    int line;
    int low, high, value, colour;
  };
  const Case cases[] = {
      {__LINE__, 0, 60, 0, 8},    // the darkest window: its pixels are no longer black
      {__LINE__, 0, 60, 3, 8},
      {__LINE__, 0, 60, 30, 12},  // 11.5, the half rounded up
      {__LINE__, 0, 60, 60, 15},
      {__LINE__, 0, 60, 61, 0},   // outside: black
      {__LINE__, 100, 100, 100, 15},
      {__LINE__, 100, 100, 99, 0},
      {__LINE__, 200, 201, 200, 8},
      {__LINE__, 200, 201, 201, 15},
      {__LINE__, 20, 27, 21, 9},
      {__LINE__, 0, 255, 128, 12},
      {__LINE__, 0, 255, 255, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillImageWith(static_cast<std::uint8_t>(c.value));
    App().filterLow = c.low;
    App().filterHigh = c.high;
    App().highlightWindow = true;
    DrawImage();
    EXPECT_TRUE(AllColour(kView.x1, kView.y1, kView.x2, kView.y2, c.colour)) << "colour " << Pixel(10, 10);
  }
}

TEST(HighlightTest, WAgainGivesBackTheOldViewBitForBit) {
  HeadlessSession session;
  FillSceneImage();
  App().filterLow = 40;
  App().filterHigh = 90;
  DrawImage();
  const video::Page old = VisiblePage();
  HighlightCommand();
  // Each view pixel shows its even sample, highlighted.
  EXPECT_EQ(ViewDiffers([](int x, int y) {
              return ExpectedHighlight(SceneBrightness(ColumnAtViewX(x), RowAtViewY(y)), 40, 90);
            }),
            "");
  EXPECT_EQ(TextMismatch(450, 370, "Zvyraznene okno", 15), "");
  HighlightCommand();
  EXPECT_FALSE(App().highlightWindow);
  EXPECT_EQ(ViewMismatch(old), "");
  EXPECT_TRUE(AllColour(445, 365, 639, 380, 0)) << "the status line is empty again";
}

// The colour DrawImage gives a sample without the highlight.
int ViewGrey(int column, int row) { return FilteredSceneBrightness(column, row) / 16; }

TEST(FullResolutionTest, ShowsTheImageOneToOneAroundTheCursorOrTheRegionKeptInsideTheImage) {
  struct Case {
    int line;
    int cursorX, cursorY;
    int regionX1, regionY1, regionX2, regionY2;
    int firstColumn, firstRow;  // of the 256 x 255 pixels shown
    int endCursorX, endCursorY;
  };
  const Case cases[] = {
      {__LINE__, 256, 255, 1, 1, 512, 510, 128, 128, 256, 255},  // the cursor in the middle
      {__LINE__, 5, 7, 1, 1, 512, 510, 1, 1, 5, 7},              // kept inside the image
      {__LINE__, 512, 510, 1, 1, 512, 510, 257, 256, 512, 510},
      // A marked region: centred on it, and the cursor brought into the view.
      {__LINE__, 5, 7, 300, 300, 340, 320, 192, 183, 192, 183},
      {__LINE__, 500, 500, 1, 1, 20, 30, 1, 1, 256, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillSceneImage();
    PaintScreen();
    const video::Page before = VisiblePage();
    AppState& app = App();
    app.cursorX = c.cursorX;
    app.cursorY = c.cursorY;
    app.regionX1 = c.regionX1;
    app.regionY1 = c.regionY1;
    app.regionX2 = c.regionX2;
    app.regionY2 = c.regionY2;
    app.filterLow = 10;
    app.filterHigh = 200;
    FullResolutionCommand();
    ASSERT_TRUE(app.fullResolution);
    EXPECT_EQ(app.viewColumn1, c.firstColumn);
    EXPECT_EQ(app.viewRow1, c.firstRow);
    EXPECT_EQ(app.cursorX, c.endCursorX);
    EXPECT_EQ(app.cursorY, c.endCursorY);
    EXPECT_EQ(ViewDiffers([&](int x, int y) {
                return ViewGrey(c.firstColumn + x - kView.x1, c.firstRow + y - kView.y1);
              }),
              "");
    EXPECT_EQ(ChangedBesideTheView(before), "");
  }
}

// X brings a cursor outside the part shown into it; X again puts it back where the user had
// it, unless the user moved it in the full-resolution view, and the panel's position is the
// cursor's all along.
TEST(FullResolutionTest, XAndXAgainLeaveTheCursorWhereTheUserPutIt) {
  struct Case {
    int line;
    int cursorX, cursorY;
    bool movedBetween;  // J moved it by one column to the left between the two X
    int endCursorX, endCursorY;
  };
  // The region 150..262 square: the part shown is columns and rows 78..333.
  const Case cases[] = {
      {__LINE__, 396, 396, false, 396, 396},  // outside the part shown, brought to 333,333
      {__LINE__, 300, 320, false, 300, 320},  // inside it
      {__LINE__, 396, 396, true, 332, 333},   // moved from where X brought it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(c.movedBetween ? "{Left}{Enter}" : "");
    FillSceneImage();
    PaintScreen();
    PrepareCursorImages();
    AppState& app = App();
    app.cursorX = c.cursorX;
    app.cursorY = c.cursorY;
    app.regionX1 = 150;
    app.regionY1 = 150;
    app.regionX2 = 262;
    app.regionY2 = 262;
    FullResolutionCommand();
    ASSERT_EQ(app.viewColumn1, 78);
    ASSERT_EQ(app.viewRow1, 79);
    if (c.movedBetween) BrightnessCutCommand();
    FullResolutionCommand();
    ASSERT_FALSE(app.fullResolution);
    EXPECT_EQ(app.cursorX, c.endCursorX);
    EXPECT_EQ(app.cursorY, c.endCursorY);
  }
}

TEST(FullResolutionTest, XAgainShowsTheWholeImageAsBefore) {
  HeadlessSession session;
  FillSceneImage();
  App().highlightWindow = true;  // the two modes go together
  DrawImage();
  const video::Page half = VisiblePage();
  FullResolutionCommand();
  EXPECT_EQ(ViewDiffers([](int x, int y) {
              return ExpectedHighlight(SceneBrightness(128 + x - kView.x1, 128 + y - kView.y1), 0, 255);
            }),
            "");
  FullResolutionCommand();
  EXPECT_FALSE(App().fullResolution);
  EXPECT_EQ(ViewMismatch(half), "");
}

TEST(FullResolutionTest, GridsAreDrawnAtTheImageScaleAndCutToTheView) {
  struct Case {
    int line;
    int regionX1, regionY1, regionX2, regionY2;
    int raster;
  };
  const Case cases[] = {
      {__LINE__, 1, 1, 512, 510, 8},         // lines 8 screen pixels apart, across the whole view
      {__LINE__, 100, 100, 200, 200, 8},     // starts above and left of the view
      {__LINE__, 300, 350, 450, 500, 5},     // reaches past its right and bottom edges
      {__LINE__, 140, 140, 141, 141, 1},     // a raster of one: every pixel
      {__LINE__, 10, 10, 100, 100, 4},       // wholly outside the view: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillSceneImage();
    PaintScreen();
    AppState& app = App();
    FullResolutionCommand();  // columns and rows 128.. from the start cursor
    ASSERT_EQ(app.viewColumn1, 128);
    const video::Page before = VisiblePage();
    app.regionX1 = c.regionX1;
    app.regionY1 = c.regionY1;
    app.regionX2 = c.regionX2;
    app.regionY2 = c.regionY2;
    gfx::SetColor(15);
    DrawGrid(c.raster);
    // A grid line runs along every raster-th column and row of the region from its first, as
    // far as the region reaches.
    EXPECT_EQ(ViewDiffers([&](int x, int y) {
                const int column = 128 + x - kView.x1, row = 128 + y - kView.y1;
                const bool inRegion = c.regionX1 <= column && column <= c.regionX2 && c.regionY1 <= row && row <= c.regionY2;
                const bool onLine = (column - c.regionX1) % c.raster == 0 || (row - c.regionY1) % c.raster == 0;
                return inRegion && onLine ? 15 : before[y * video::kWidth + x];
              }),
              "");
    EXPECT_EQ(ChangedBesideTheView(before), "");
  }
}

TEST(FullResolutionTest, TheCursorMovesOnePixelAKeyAndStopsAtTheViewsEdges) {
  // In a view of columns 128..383 and rows 128..382: after each key, the cursor.
  struct Step {
    int line;
    const char* key;
    int column, row;
  };
  const Step steps[] = {
      {__LINE__, "{Right}", 257, 255},
      {__LINE__, "{Down}", 257, 256},
      {__LINE__, "{Click 10,20}", 135, 145},  // the pixel under a click, one to one
      {__LINE__, "{Home}", 128, 145},         // the view's left edge: the message
      {__LINE__, "{PgUp}", 128, 135},
  };
  std::string keys;
  for (const Step& step : steps) keys += step.key;
  HeadlessSession session(keys + "{Enter}");
  FillSceneImage();
  PrepareCursorImages();
  FullResolutionCommand();
  const video::Page view = VisiblePage();
  int keyWait = 0, messages = 0;
  headless::SetWaitObserver([&](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Delay) {
      messages += TextMismatch(450, 360, " Kurzor mimo obrazovku ", 15).empty();
      return;
    }
    const AppState& app = App();
    if (++keyWait > 1) {
      const Step& step = steps[keyWait - 2];
      SCOPED_TRACE(step.line);
      EXPECT_EQ(app.cursorX, step.column);
      EXPECT_EQ(app.cursorY, step.row);
    }
    // The cross-hair crosses at the cursor's own pixel, one to one.
    EXPECT_EQ(viewX(app.cursorX), kView.x1 + app.cursorX - 128);
    EXPECT_EQ(CrossHairMismatch(view, app.cursorX, app.cursorY), "");
    // The row profile: one dot for each of the 256 columns shown, under its own column.
    for (int x = kView.x1; x <= kView.x2; ++x) {
      const int column = 128 + x - kView.x1;
      const int dotY = 330 - FilteredSceneBrightness(column, app.cursorY) / 4;
      const int dot = x == viewX(app.cursorX) ? 15 ^ 14 : 15;  // under the marker
      ASSERT_EQ(Pixel(x, dotY), dot) << "column " << column;
      ASSERT_EQ(CountColour(x, 266, x, 330, dot), 1) << "column " << column;
    }
    EXPECT_EQ(TextMismatch(440, 60, std::to_string(app.cursorX), 15), "") << "the column as the image counts it";
  });
  BrightnessCutCommand();
  EXPECT_EQ(keyWait, 6);
  EXPECT_EQ(messages, 1);
}

}  // namespace
