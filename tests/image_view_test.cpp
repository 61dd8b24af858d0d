#include "screen/image_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "image/image_store.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "tests/support/harness.h"
#include "tests/support/wait_screens.h"

namespace {

using headless::WaitKind;

// The brightness the view shows for the even column and row pair: across the image every value
// 0..255 occurs many times.
std::uint8_t SampleValue(int column, int row) { return static_cast<std::uint8_t>(column / 2 + 7 * (row / 2)); }

// Even positions hold their sample; the others hold its complement, which always falls in
// another grey, so a view that draws the wrong one of a pair shows it.
void FillImage() {
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) {
      const std::uint8_t v = SampleValue(column, row);
      WritePixel(column, row, column % 2 == 0 && row % 2 == 0 ? v : static_cast<std::uint8_t>(255 - v));
    }
}

// Empty when every view pixel has the grey of its sample through the window low..high.
std::string ViewMismatch(int low, int high) {
  for (int row = 2; row <= kImageRows; row += 2)
    for (int column = 2; column <= kImageColumns; column += 2) {
      const int v = SampleValue(column, row);
      const int expected = v < low || v > high ? 0 : v / 16;
      const int shown = Pixel(viewX(column), viewY(row));
      if (shown != expected) {
        std::ostringstream out;
        out << "column " << column << " row " << row << " value " << v << ": colour " << shown << ", expected " << expected;
        return out.str();
      }
    }
  return {};
}

TEST(DrawImageTest, ShowsEachEvenSampleInItsGreyInsideTheWindowAndBlackOutside) {
  struct Case {
    int line;
    int low, high;
  };
  const Case cases[] = {
      {__LINE__, 0, 255},
      {__LINE__, 100, 100},  // only the value 100, in colour 6
      {__LINE__, 20, 40},    // both ends of the window inside it
      {__LINE__, 0, 15},     // values below 16 are black even inside the window
      {__LINE__, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillImage();
    App().filterLow = c.low;
    App().filterHigh = c.high;
    DrawImage();
    EXPECT_EQ(ViewMismatch(c.low, c.high), "");
  }
}

TEST(DrawImageTest, WindowOfOneValueShowsOnlyThatValue) {
  HeadlessSession session;
  FillImage();
  int samplesOf100 = 0;
  for (int row = 2; row <= kImageRows; row += 2)
    for (int column = 2; column <= kImageColumns; column += 2) samplesOf100 += SampleValue(column, row) == 100;
  ASSERT_GT(samplesOf100, 0);
  App().filterLow = App().filterHigh = 100;
  DrawImage();
  EXPECT_EQ(CountColour(3, 3, 258, 257, 6), samplesOf100);
  EXPECT_EQ(CountColour(3, 3, 258, 257, 0), 256 * 255 - samplesOf100);
}

TEST(DrawImageTest, CoversExactlyTheViewAndLeavesColourAndFillAlone) {
  HeadlessSession session;
  gfx::SetFillPattern(gfx::kSolidFill, 9);
  gfx::Bar(0, 0, gfx::kMaxX, gfx::kMaxY);
  gfx::SetColor(4);
  gfx::SetFillPattern(gfx::kSolidFill, 5);
  DrawImage();  // the store is all 0: the whole view turns black
  EXPECT_TRUE(AllColour(3, 3, 258, 257, 0));
  EXPECT_EQ(CountColour(0, 0, gfx::kMaxX, gfx::kMaxY, 9), 640 * 480 - 256 * 255);
  EXPECT_EQ(gfx::GetColor(), 4);
  gfx::Bar(600, 400, 600, 400);
  EXPECT_EQ(Pixel(600, 400), 5);
}

std::vector<int> Steps(int first, int step, int count) {
  std::vector<int> values;
  for (int k = 0; k < count; ++k) values.push_back(first + step * k);
  return values;
}

TEST(DrawGridTest, DrawsLinesOnTheBoxEdgesOfTheRegionInTheCurrentColour) {
  struct Case {
    int line;
    int x1, y1, x2, y2;  // the Region in image columns and rows
    int raster;
    std::vector<int> xs;  // screen columns of the vertical lines
    std::vector<int> ys;  // screen rows of the horizontal lines
  };
  const Case cases[] = {
      {__LINE__, 1, 1, 512, 510, 8, Steps(3, 4, 64), Steps(3, 4, 64)},
      {__LINE__, 1, 1, 512, 510, 4, Steps(3, 2, 128), Steps(3, 2, 128)},
      // No closing line at the far edge of a region that is no multiple of the raster.
      {__LINE__, 1, 1, 20, 20, 8, {3, 7, 11}, {3, 7, 11}},
      {__LINE__, 100, 100, 100, 100, 8, {52}, {52}},
      // An odd raster is rounded down: 5 gives a step of 2.
      {__LINE__, 1, 1, 21, 11, 5, {3, 5, 7, 9, 11, 13}, {3, 5, 7}},
      {__LINE__, 2, 3, 17, 12, 6, {3, 6, 9}, {4, 7}},
      // Rasters below 2 draw a line on every screen column and row of the region.
      {__LINE__, 10, 10, 20, 16, 1, Steps(7, 1, 6), Steps(7, 1, 4)},
      {__LINE__, 10, 10, 20, 16, 0, Steps(7, 1, 6), Steps(7, 1, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    App().regionX1 = c.x1;
    App().regionY1 = c.y1;
    App().regionX2 = c.x2;
    App().regionY2 = c.y2;
    gfx::SetFillPattern(gfx::kSolidFill, 5);
    gfx::Bar(3, 3, 258, 257);
    gfx::SetColor(10);
    DrawGrid(c.raster);

    const int left = viewX(c.x1), right = viewX(c.x2), top = viewY(c.y1), bottom = viewY(c.y2);
    std::vector<std::uint8_t> onLine(640 * 480, 0);
    for (int x : c.xs)
      for (int y = top; y <= bottom; ++y) onLine[y * 640 + x] = 1;
    for (int y : c.ys)
      for (int x = left; x <= right; ++x) onLine[y * 640 + x] = 1;
    int mismatches = 0;
    for (int y = 0; y <= gfx::kMaxY; ++y)
      for (int x = 0; x <= gfx::kMaxX; ++x) {
        const bool inView = x >= 3 && x <= 258 && y >= 3 && y <= 257;
        const int expected = onLine[y * 640 + x] ? 10 : inView ? 5 : 0;
        if (Pixel(x, y) != expected && mismatches++ == 0)
          ADD_FAILURE() << "(" << x << "," << y << "): colour " << Pixel(x, y) << ", expected " << expected;
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(gfx::GetColor(), 10);
  }
}

TEST(DrawImageTest, RedrawingRemovesTheGrid) {
  HeadlessSession session;
  FillImage();
  DrawImage();
  const video::Page image = video::Vram().pages[0];
  gfx::SetColor(15);
  DrawGrid(App().raster1);
  DrawGrid(App().raster2);
  ASSERT_FALSE(video::Vram().pages[0] == image);
  DrawImage();
  EXPECT_TRUE(video::Vram().pages[0] == image);
}

TEST(FilterCommandTest, SetsTheWindowOnlyWhenBothLevelsAreAccepted) {
  const std::string refused = " Hodnota je mimo rozsah ";
  struct Case {
    int line;
    const char* keys;
    bool accepted;
    int low, high;
  };
  const Case cases[] = {
      {__LINE__, "20{Enter}40{Enter}", true, 20, 40},
      {__LINE__, "{Enter}{Enter}", true, 0, 0},  // empty levels read as 0
      {__LINE__, "100{Enter}100{Enter}", true, 100, 100},
      {__LINE__, "0{Enter}255{Enter}", true, 0, 255},
      // A refused lower level asks for no upper one.
      {__LINE__, "256{Enter}", false, 0, 255},
      {__LINE__, "1234567{Enter}", false, 0, 255},
      // The upper level may not lie below the lower one just typed.
      {__LINE__, "100{Enter}99{Enter}", false, 0, 255},
      {__LINE__, "10{Enter}300{Enter}", false, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(std::string(c.keys) + "Z");
    FillImage();
    DrawImage();
    const video::Page before = video::Vram().pages[0];
    WaitScreens screens;
    FilterCommand();
    EXPECT_EQ(ReadKey(), 'Z');
    EXPECT_EQ(App().filterLow, c.low);
    EXPECT_EQ(App().filterHigh, c.high);
    if (c.accepted) {
      EXPECT_EQ(ViewMismatch(c.low, c.high), "");
      EXPECT_EQ(TextMismatch(440, 30, std::to_string(c.low) + " - " + std::to_string(c.high), 15), "");
      EXPECT_TRUE(screens.Of(WaitKind::Delay).empty());
    } else {
      EXPECT_TRUE(video::Vram().pages[0] == before) << "view and filter field stay as they were";
      const auto delays = screens.Of(WaitKind::Delay);
      ASSERT_EQ(delays.size(), 1u);
      WaitScreens::Show(*delays[0]);
      EXPECT_EQ(TextMismatch(450, 360, refused, 15), "");
    }
  }
}

}  // namespace
