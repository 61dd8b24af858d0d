/*
 * Checks the profile strips and the raster list by drawing on a headless screen and then
 * inspecting colours, text and return values. Table cases open a session of their own, then set up
 * the image, filter window, region or cursor, and only then call the drawing code, which takes
 * these from the shared App() state. Each row carries its __LINE__ for SCOPED_TRACE, so a failure
 * names the row and not just the loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app_state.h"
#include "screen/graphics.h"
#include "screen/profiles.h"
#include "tests/cursor_scene.h"
#include "tests/support/harness.h"

namespace {

TEST(DrawProfilesTest, PlotsOneDotPerEvenSampleThroughTheFilterWindow) {
  struct Case {
    int line;
    int row, column;
    int filterLow, filterHigh;
  };
  const Case cases[] = {
      {__LINE__, 255, 256, 0, 255},
      {__LINE__, 1, 1, 0, 255},      // first row and column
      {__LINE__, 510, 512, 0, 255},  // last row and column
      {__LINE__, 100, 333, 100, 200},  // samples outside the window sit on the base lines
      {__LINE__, 7, 8, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillSceneImage();
    App().filterLow = c.filterLow;
    App().filterHigh = c.filterHigh;
    DrawProfiles(c.row, c.column);
    EXPECT_EQ(RowStripMismatch(c.row, -1), "");
    EXPECT_EQ(ColumnStripMismatch(c.column, -1), "");
    // Half of the 512 columns and half of the 510 rows are even, hence 256 dots plus 255. The
    // count covers the whole screen, so a stray dot shows up as a surplus.
    EXPECT_EQ(CountColour(0, 0, 639, 479, 15), 256 + 255) << "nothing outside the strips";
  }
}

TEST(DrawProfilesTest, LevelIsThatOfTheEvenColumnAtOrLeftOfTheCursor) {
  struct Case {
    int line;
    int column;
    int levelColumn;
    int filterLow, filterHigh;
    bool filteredOut;
  };
  const int row = 300;
  const Case cases[] = {
      {__LINE__, 2, 2, 0, 255, false},
      {__LINE__, 3, 2, 0, 255, false},  // odd: the last sample taken, one column to the left
      {__LINE__, 256, 256, 0, 255, false},
      {__LINE__, 257, 256, 0, 255, false},
      {__LINE__, 511, 510, 0, 255, false},
      {__LINE__, 512, 512, 0, 255, false},
      {__LINE__, 1, 1, 0, 255, false},  // no sample yet at column 1: the pixel's own
      // Column 256 of row 300 is 132, column 257 is 137.
      {__LINE__, 256, 256, 133, 255, true},
      {__LINE__, 257, 256, 133, 255, true},  // the pixel itself lies in the window
      {__LINE__, 257, 256, 0, 136, false},   // the pixel itself lies outside the window
  };
  // The last three cases depend on these levels: the window 133 to 255 admits 137 but not 132, and
  // 0 to 136 admits 132 but not 137. The results 0 and 132 at column 257 thus show that column 256
  // decides.
  ASSERT_EQ(SceneBrightness(256, row), 132);
  ASSERT_EQ(SceneBrightness(257, row), 137);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    FillSceneImage();
    App().filterLow = c.filterLow;
    App().filterHigh = c.filterHigh;
    EXPECT_EQ(DrawProfiles(row, c.column), c.filteredOut ? 0 : SceneBrightness(c.levelColumn, row));
  }
}

TEST(ListPossibleRastersTest, ListsTheCommonDivisorsOfWidthAndHeight) {
  struct Case {
    int line;
    int firstColumn, firstRow;
    int cursorColumn, cursorRow;
    const char* rasters;
  };
  // Both end pixels count, so columns 1 to 16 and rows 1 to 24 make 16 x 24, which 2, 4 and 8
  // divide.
  const Case cases[] = {
      {__LINE__, 1, 1, 16, 24, "2,4,8,"},
      {__LINE__, 16, 24, 1, 1, "2,4,8,"},     // the cursor above and left of the first corner
      {__LINE__, 100, 100, 106, 108, ""},     // 7 x 9: no common divisor above 1
      {__LINE__, 50, 50, 50, 50, ""},         // one pixel
      {__LINE__, 1, 1, 512, 510, "2,"},
      {__LINE__, 1, 1, 256, 256, "2,4,8,16,32,64,128,256,"},
      {__LINE__, 1, 1, 512, 1, ""},
      {__LINE__, 1, 1, 360, 480, "2,3,4,5,6,8,10,12,15,20,24,30,40,60,120,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session;
    // Colour 7 is a marker: any of it left later means the line was not cleared. The fill must go
    // to 0 before the call, because the clearing uses the current fill.
    gfx::SetFillPattern(gfx::kSolidFill, 7);
    gfx::Bar(0, 360, 639, 370);
    App().regionX1 = c.firstColumn;
    App().regionY1 = c.firstRow;
    App().cursorX = c.cursorColumn;
    App().cursorY = c.cursorRow;
    gfx::SetFillPattern(gfx::kSolidFill, 0);
    gfx::SetColor(15);
    ListPossibleRasters();
    const std::string text = std::string("Mozny raster : ") + c.rasters;
    EXPECT_EQ(TextMismatch(3, 360, text, 15), "");
    EXPECT_EQ(CountColour(0, 360, 639, 370, 7), 0) << "the line is cleared first";
    const int textEnd = 3 + 8 * static_cast<int>(text.size());
    EXPECT_EQ(CountColour(textEnd, 360, 639, 370, 15) + CountColour(0, 360, 2, 370, 15), 0);
  }
}

TEST(ListPossibleRastersTest, WritesInTheCurrentColourWithTheCurrentFill) {
  HeadlessSession session;
  App().regionX1 = 1;
  App().regionY1 = 1;
  App().cursorX = 4;
  App().cursorY = 4;
  gfx::SetFillPattern(gfx::kEmptyFill, 11);
  gfx::SetColor(10);
  ListPossibleRasters();
  EXPECT_EQ(TextMismatch(3, 360, "Mozny raster : 2,4,", 10), "");
}

}  // namespace
