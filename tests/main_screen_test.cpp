#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/video_memory.h"
#include "screen/font.h"
#include "tests/support/harness.h"

namespace {

// Every pixel on the outline of the rectangle has the colour.
bool OutlineIs(int x1, int y1, int x2, int y2, int colour) {
  return AllColour(x1, y1, x2, y1, colour) && AllColour(x1, y2, x2, y2, colour) &&
         AllColour(x1, y1, x1, y2, colour) && AllColour(x2, y1, x2, y2, colour);
}

class MainScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The title key, then the script runs out at the next wait with the main screen shown.
    ASSERT_EQ(RunScript("{Enter}").exitCode, 0);
  }
  ScratchDirectory directory_;
};

TEST(TitleScreenTest, ShowsTheFrameAndTheLargeTitle) {
  ScratchDirectory directory;
  ASSERT_EQ(RunScript("").exitCode, 0);
  EXPECT_TRUE(OutlineIs(60, 190, 580, 255, 15));
  // "Korvalumetrika  v2.0" at size 3: each glyph pixel is a 3 x 3 block, cells 24 pixels wide.
  const std::string title = "Korvalumetrika  v2.0";
  for (std::size_t i = 0; i < title.size(); ++i) {
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(title[i]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const int expected = (glyph[row] >> (7 - column)) & 1 ? 15 : 0;
        const int x = 80 + 24 * static_cast<int>(i) + 3 * column;
        const int y = 210 + 3 * row;
        ASSERT_TRUE(AllColour(x, y, x + 2, y + 2, expected)) << "character " << i << " row " << row << " column " << column;
      }
  }
  EXPECT_EQ(CountColour(0, 0, 639, 479, 15), CountColour(60, 190, 580, 255, 15)) << "nothing outside the frame";
}

// Colour k is the grey 4k + 3 of 63 in every primary, shown in 8 bits by repeating the top two
// bits below the six: 3 is 0x0C, 27 is 0x6D, 63 is 0xFF.
TEST(TitleScreenTest, StartUpSetsTheSixteenColoursToTheGreyRamp) {
  ScratchDirectory directory;
  ASSERT_EQ(RunScript("").exitCode, 0);
  const auto shown = video::ShownColours();
  for (int k = 0; k < video::kColourCount; ++k) {
    SCOPED_TRACE(k);
    const int six = 4 * k + 3;
    const std::uint32_t eight = static_cast<std::uint32_t>((six << 2) | (six >> 4));
    EXPECT_EQ(shown[k], eight * 0x010101u);
  }
  EXPECT_EQ(shown[0], 0x0C0C0Cu);
  EXPECT_EQ(shown[6], 0x6D6D6Du);  // colour 6 is shown through register 20
  EXPECT_EQ(shown[15], 0xFFFFFFu);
}

TEST_F(MainScreenTest, FramesTheViewAndTheProfileStripsThreeTimes) {
  for (int grow = 0; grow < 3; ++grow) {
    SCOPED_TRACE(grow);
    EXPECT_TRUE(OutlineIs(2 - grow, 2 - grow, 259 + grow, 258 + grow, 3));
    EXPECT_TRUE(OutlineIs(2 - grow, 265 - grow, 259 + grow, 331 + grow, 3));
    EXPECT_TRUE(OutlineIs(266 - grow, 2 - grow, 332 + grow, 258 + grow, 3));
  }
  EXPECT_TRUE(AllColour(3, 3, 258, 257, 0));
  EXPECT_TRUE(AllColour(3, 266, 258, 330, 0));
  EXPECT_TRUE(AllColour(267, 3, 331, 257, 0));
  EXPECT_TRUE(AllColour(262, 0, 263, 262, 0)) << "the gap between the view and the column strip";
}

TEST_F(MainScreenTest, DrawsThePanelsWithTheirTexts) {
  EXPECT_TRUE(OutlineIs(540, 0, 639, 205, 10));
  EXPECT_TRUE(OutlineIs(350, 0, 530, 105, 10));
  EXPECT_TRUE(OutlineIs(350, 115, 530, 205, 10));
  struct Text {
    int line;
    int x, y;
    const char* text;
  };
  const Text texts[] = {
      {__LINE__, 400, 7, "Informacie"},       {__LINE__, 370, 122, "Vypocitane hodnoty"},
      {__LINE__, 360, 142, "Obsadene stvorce  : "}, {__LINE__, 360, 172, "Hausdorffova dim. :"},
      {__LINE__, 570, 7, "MENU"},             {__LINE__, 547, 20, "F - Filter"},
      {__LINE__, 547, 30, "J - Jas.rez"},     {__LINE__, 547, 40, "L - Listing"},
      {__LINE__, 547, 50, "S - Subory"},      {__LINE__, 547, 60, "G - Graf"},
      {__LINE__, 547, 70, "N - Novy S."},     {__LINE__, 547, 80, "R - Raster"},
      {__LINE__, 547, 90, "O - Oblast"},      {__LINE__, 547, 100, "V - Vypocet"},
      {__LINE__, 547, 110, "Z - Obr. 1R"},    {__LINE__, 547, 120, "A - Obr. 2R"},
      {__LINE__, 547, 130, "P - Prepis"},     {__LINE__, 547, 140, "Q - Quit"},
      {__LINE__, 365, 20, "Subor   :"},       {__LINE__, 365, 30, "Filter  :"},
      {__LINE__, 365, 40, "Raster  :"},       {__LINE__, 365, 50, "Riadok  :"},
      {__LINE__, 365, 60, "Stlpec  :"},       {__LINE__, 365, 70, "Uroven  :"},
      {__LINE__, 365, 80, "Oblast  :"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.line);
    EXPECT_EQ(TextMismatch(t.x, t.y, t.text, 10), "");
  }
  EXPECT_TRUE(AllColour(440, 20, 520, 97, 0)) << "the fields stay empty until an image is loaded";
}

TEST_F(MainScreenTest, LegendShowsSixteenBarsWithTheirLevelRanges) {
  // The vertical title, drawn after the box, reaches x = 639 between y 230 and 317.
  EXPECT_TRUE(AllColour(540, 210, 639, 210, 9) && AllColour(540, 342, 639, 342, 9) && AllColour(540, 210, 540, 342, 9));
  EXPECT_TRUE(AllColour(639, 210, 639, 229, 9) && AllColour(639, 318, 639, 342, 9));
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const int y = 213 + 8 * k;
    EXPECT_TRUE(AllColour(543, y, 560, y + 6, k));
    EXPECT_TRUE(AllColour(541, y + 7, 569, y + 7, 0)) << "one empty row below each bar";
    const auto width3 = [](int v) { std::string s = std::to_string(v); return std::string(3 - s.size(), ' ') + s; };
    EXPECT_EQ(TextMismatch(570, y, width3(16 * k) + "-" + width3(16 * k + 15), 15), "");
  }
  EXPECT_EQ(TextMismatch(570, 213, "  0- 15", 15), "");
}

TEST_F(MainScreenTest, LegendTitleReadsBottomToTopFromY230To317) {
  EXPECT_EQ(CountColour(561, 211, 634, 341, 14), 0) << "nothing of the title left of x = 635";
  int top = 480, bottom = -1;
  for (int y = 211; y <= 341; ++y)
    for (int x = 635; x <= 639; ++x)
      if (Pixel(x, y) == 14) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(top, 230);
  EXPECT_LE(bottom, 317);
  // The "U" stands in the lowest cell, its glyph turned a quarter turn counter-clockwise: glyph
  // row r, column c is the cell's pixel (r, 7 - c). Only the columns up to the screen edge show.
  const Glyph& u = GlyphOf('U');
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 8; ++column) {
      const bool set = (u[row] >> (7 - column)) & 1;
      EXPECT_EQ(Pixel(635 + row, 310 + 7 - column) == 14, set) << "glyph row " << row << " column " << column;
    }
}

}  // namespace
