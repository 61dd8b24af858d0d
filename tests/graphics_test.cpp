/*
 * Exercises the drawing calls in gfx and then reads the bytes of video memory directly, so that
 * what landed on the page is judged without trusting the drawing code's own read functions. Most
 * tests build the expected pixels independently and compare them as a whole map with Lit(), which
 * reveals stray pixels as well as absent ones. Video memory and the drawing state are both global:
 * the fixture resets them before a test, and tests that loop over cases clear the memory again
 * between cases. ResetVram leaves the colour, styles and viewport alone, so settings made before
 * it still apply afterwards.
 */
#include "screen/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/video_memory.h"
#include "screen/font.h"

namespace {

using Point = std::pair<int, int>;
// The non-zero pixels of a page with their colours.
using Picture = std::map<Point, int>;

// Takes absolute screen coordinates and ignores both the viewport and the active page. The page is
// one row-major run of bytes and x is not checked: (640, 0) would give the first pixel of row 1,
// not an error.
int Pixel(int x, int y, int page = 0) {
  return video::Vram().pages[page][static_cast<std::size_t>(y * video::kWidth + x)];
}

// A pixel painted with colour 0 looks the same here as one never touched. Tests that care about
// painted zeros therefore lay down a background first and use Pixel().
Picture Lit(int page = 0) {
  Picture lit;
  for (int y = 0; y < video::kHeight; ++y) {
    for (int x = 0; x < video::kWidth; ++x) {
      if (const int colour = Pixel(x, y, page); colour != 0) lit[{x, y}] = colour;
    }
  }
  return lit;
}

// Bit 7 of a row byte is the leftmost column, so column 0 shifts by 7 and column 7 by 0. The cast
// keeps characters above 127 from becoming negative codes where char is signed.
bool GlyphBit(char character, int row, int column) {
  return (GlyphOf(static_cast<std::uint8_t>(character))[row] >> (7 - column)) & 1;
}

class GraphicsTest : public ::testing::Test {
 protected:
  // Tests here rely on starting from blank pages, colour 15, solid lines and fill, horizontal text
  // and a full-screen viewport on page 0 without setting them.
  void SetUp() override {
    video::ResetVram();
    gfx::ResetGraphics();
  }
};

TEST_F(GraphicsTest, EmptyFillBarPaintsColourZeroWhateverTheColour) {
  // The background of 7 makes a painted 0 visible; on a blank page a bar that drew nothing would
  // give the same result.
  gfx::SetFillPattern(gfx::kSolidFill, 7);
  gfx::Bar(0, 0, 639, 479);
  gfx::SetFillPattern(gfx::kEmptyFill, 9);
  gfx::Bar(10, 10, 20, 20);
  // The range reaches one pixel past the bar on every side, so a bar that is too large fails as
  // surely as one that is too small.
  for (int y = 9; y <= 21; ++y) {
    for (int x = 9; x <= 21; ++x) {
      const bool inside = x >= 10 && x <= 20 && y >= 10 && y <= 20;
      ASSERT_EQ(Pixel(x, y), inside ? 0 : 7) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, SolidBarFillsItsEdgesWhicheverWayTheCornersAreGiven) {
  struct Case {
    int line;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {__LINE__, 10, 20, 30, 40},
      {__LINE__, 30, 40, 10, 20},  // corners swapped
      {__LINE__, 30, 20, 10, 40},  // only x swapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    video::ResetVram();
    gfx::SetFillPattern(gfx::kSolidFill, 5);
    gfx::Bar(c.x1, c.y1, c.x2, c.y2);
    // Both corners belong to the bar, so each case must light 21 by 21 pixels, 441 in all, and
    // nothing else.
    Picture expected;
    for (int y = 20; y <= 40; ++y) {
      for (int x = 10; x <= 30; ++x) expected[{x, y}] = 5;
    }
    EXPECT_EQ(Lit(), expected);
  }
}

TEST_F(GraphicsTest, PatternedBarFollowsScreenCoordinatesAndPaintsZeroForClearBits) {
  // Row r has only bit 7 - r set, so the pattern lights a pixel exactly where x and y leave the
  // same remainder modulo 8.
  const gfx::FillPattern diagonal = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  gfx::SetFillPattern(gfx::kSolidFill, 1);
  gfx::Bar(0, 0, 639, 479);
  // The origin (3, 5) is deliberately not a multiple of 8. The bar's first pixel is screen (3, 5),
  // where 3 and 5 differ, so it must be 0; a pattern anchored to the viewport or the bar would
  // paint 12 there.
  gfx::SetViewPort(3, 5, 639, 479, true);
  gfx::SetFillPattern(diagonal, 12);
  gfx::Bar(0, 0, 20, 20);
  for (int y = 5; y <= 25; ++y) {
    for (int x = 3; x <= 23; ++x)
      ASSERT_EQ(Pixel(x, y), (x & 7) == (y & 7) ? 12 : 0) << x << "," << y;
  }
  // The neighbours just left and right of the bar, which covers x 3..23, must keep the background.
  EXPECT_EQ(Pixel(2, 5), 1);
  EXPECT_EQ(Pixel(24, 25), 1);
}

TEST_F(GraphicsTest, ImageSizeCountsEveryByteGetImageWrites) {
  struct Case {
    int line;
    int x1, y1, x2, y2;
    // A lower bound for the size, one byte per pixel: corners (9, 7) and (0, 0) span 10 by 8
    // pixels, hence 80.
    std::size_t pixels;
  };
  const Case cases[] = {
      {__LINE__, 0, 0, 255, 0, 256},        // the long horizontal cross-hair line
      {__LINE__, 0, 0, 0, 64, 65},          // the short vertical one
      {__LINE__, 9, 7, 0, 0, 80},           // corners given the other way round
      {__LINE__, 630, 470, 649, 489, 400},  // partly off the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::size_t size = gfx::ImageSize(c.x1, c.y1, c.x2, c.y2);
    EXPECT_GE(size, c.pixels);
    // The 16 extra bytes hold a marker value that shows any write past the reported size.
    std::vector<std::uint8_t> buffer(size + 16, 0xAA);
    gfx::GetImage(c.x1, c.y1, c.x2, c.y2, buffer.data());
    // The page is blank, so a stored pixel is not 0xAA. This also covers the case that reaches
    // beyond the screen: its last pixel lies outside, yet its byte must still be written.
    EXPECT_NE(buffer[size - 1], 0xAA);  // the last pixel is the last byte
    for (std::size_t k = size; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], 0xAA) << k;
  }
}

TEST_F(GraphicsTest, NormalPutCopiesAndSecondXorPutRestores) {
  for (int y = 0; y < 30; ++y) {
    // Moving one column changes the colour by 7 and one row by 3, modulo 16, so a copy shifted by
    // a single pixel cannot pass for the right one.
    for (int x = 0; x < 40; ++x) gfx::PutPixel(x, y, (x * 7 + y * 3) % 16);
  }
  std::vector<std::uint8_t> saved(gfx::ImageSize(0, 0, 39, 29));
  gfx::GetImage(0, 0, 39, 29, saved.data());

  gfx::PutImage(200, 100, saved.data(), gfx::PutOp::Normal);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Pixel(200 + x, 100 + y), Pixel(x, y)) << x << "," << y;
  }
  // The copy spans x 200..239 and y 100..129; these two pixels lie just past its right and bottom
  // edges.
  EXPECT_EQ(Pixel(240, 100), 0);
  EXPECT_EQ(Pixel(200, 130), 0);

  gfx::SetColor(14);
  gfx::Line(0, 0, 255, 0);
  // This saves a row of 256 pixels, all of colour 14, to use as an XOR mask. Drawing it overwrites
  // row 0 of the source pattern, which is harmless because the copy has already been checked.
  std::vector<std::uint8_t> line(gfx::ImageSize(0, 0, 255, 0));
  gfx::GetImage(0, 0, 255, 0, line.data());
  // Taken after the line is drawn, since the line itself stays on the page through both XOR puts.
  const Picture before = Lit();
  gfx::PutImage(190, 110, line.data(), gfx::PutOp::Xor);
  // The mask crosses the copy at x 200..239 and blank page elsewhere. Lit() omits colour 0, so an
  // absent point means 0 ^ 14 = 14. The second put then restores every pixel, because a ^ 14 ^ 14
  // is a.
  for (int x = 190; x < 446; ++x)
    ASSERT_EQ(Pixel(x, 110), before.contains({x, 110}) ? before.at({x, 110}) ^ 14 : 14);
  gfx::PutImage(190, 110, line.data(), gfx::PutOp::Xor);
  EXPECT_EQ(Lit(), before);
}

TEST_F(GraphicsTest, PutImageAtTheScreenEdgeNeitherWrapsNorOverruns) {
  gfx::SetFillPattern(gfx::kSolidFill, 6);
  gfx::Bar(0, 0, 99, 19);
  std::vector<std::uint8_t> block(gfx::ImageSize(0, 0, 99, 19));
  gfx::GetImage(0, 0, 99, 19, block.data());
  // Clears the source bar, so that the page afterwards shows the put alone.
  gfx::ClearDevice();
  gfx::PutImage(600, 470, block.data(), gfx::PutOp::Normal);
  // Of the 100 by 20 block only 40 columns and 10 rows fit. Pixels that wrapped would appear at
  // the left edge of the following row and break the comparison of the whole page.
  Picture expected;
  for (int y = 470; y <= 479; ++y) {
    for (int x = 600; x <= 639; ++x) expected[{x, y}] = 6;
  }
  EXPECT_EQ(Lit(), expected);
}

// The viewport used by the clipping tests, away from every screen edge.
constexpr gfx::ViewPort kView{100, 100, 199, 149, true};

// Starts each drawing from the same state, so styles set by one case cannot reach the next. The
// viewport must be set after ResetGraphics, which puts the full-screen one back. The coordinates
// given to draw are relative to the viewport, which is 100 by 50 pixels.
Picture DrawnInView(const std::function<void()>& draw, bool clip) {
  video::ResetVram();
  gfx::ResetGraphics();
  gfx::SetViewPort(kView.x1, kView.y1, kView.x2, kView.y2, clip);
  draw();
  return Lit();
}

// The expected picture is the same drawing without clipping, cut to the viewport by the test
// itself. This checks the clipping and not the shapes, which have their own tests.
TEST_F(GraphicsTest, ViewportCutsEveryPrimitiveAtItsEdgeAndOnlyThere) {
  struct Case {
    int line;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {__LINE__, [] { gfx::Bar(-5, -5, 30, 60); }},
      {__LINE__, [] { gfx::Line(-20, 10, 150, 40); }},
      {__LINE__, [] { gfx::Rectangle(-3, 4, 120, 45); }},
      {__LINE__,
       [] {  // the dashes inside keep the phase of the whole line
         gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
         gfx::Line(130, -30, -40, 70);
       }},
      {__LINE__,
       [] {
         // Two opposite corners inside the viewport, and the pixel directly beyond each of them.
         for (const Point& p : {Point{-1, 0}, Point{0, 0}, Point{99, 49}, Point{100, 49}}) {
           gfx::PutPixel(p.first, p.second, 9);
         }
       }},
      {__LINE__,
       [] {
         // One circle has its centre on the left edge and the other on the bottom right corner, so
         // both are cut while part of each remains.
         gfx::Circle(0, 20, 2);
         gfx::Circle(99, 49, 2);
       }},
      {__LINE__, [] { gfx::OutTextXY(93, 20, "Wx"); }},
      {__LINE__,
       [] {
         gfx::SetTextStyle(0, gfx::TextDirection::Vertical, 1);
         // Two vertical cells take 16 rows, here 36..51, and the last row inside is 49, so the
         // lower cell is cut partway through a glyph. The text at -4 is likewise cut partway
         // through its upper cell.
         gfx::OutTextXY(10, 36, "ab");  // cut at the bottom
         gfx::OutTextXY(60, -4, "cd");  // cut at the top
       }},
      {__LINE__,
       [] {
         // At size 2 the cell is 16 by 16 and covers x -5..10 and y -7..8. Its left and top cuts
         // both fall inside a doubled pixel, so blocks must be cut too, not just dropped or kept
         // whole.
         gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, 2);
         gfx::OutTextXY(-5, -7, "K");
       }},
      {__LINE__,
       [] {
         gfx::SetFillPattern(gfx::kSolidFill, 3);
         gfx::Bar(10, 10, 29, 19);
         std::vector<std::uint8_t> saved(gfx::ImageSize(10, 10, 29, 19));
         gfx::GetImage(10, 10, 29, 19, saved.data());
         // Put at (90, 45), the 20 by 10 block keeps 10 columns and 5 rows inside. It does not
         // touch the bar it was saved from, so XOR over the blank page shows colour 3.
         gfx::PutImage(90, 45, saved.data(), gfx::PutOp::Xor);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Picture unclipped = DrawnInView(c.draw, false);
    Picture expected;
    for (const auto& [point, colour] : unclipped) {
      const auto [x, y] = point;
      if (x >= kView.x1 && x <= kView.x2 && y >= kView.y1 && y <= kView.y2)
        expected[point] = colour;
    }
    // These two checks keep a case from passing for nothing: it must draw something inside the
    // viewport and something outside it.
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), unclipped.size());
    EXPECT_EQ(DrawnInView(c.draw, true), expected);
  }
}

TEST_F(GraphicsTest, CoordinatesAreRelativeToTheViewport) {
  gfx::SetViewPort(kView.x1, kView.y1, kView.x2, kView.y2, true);
  // The settings come back in screen coordinates, while the drawing calls below take coordinates
  // relative to the viewport.
  const gfx::ViewPort settings = gfx::GetViewSettings();
  EXPECT_EQ(settings.x1, kView.x1);
  EXPECT_EQ(settings.y2, kView.y2);
  EXPECT_TRUE(settings.clip);
  gfx::PutPixel(3, 4, 11);
  EXPECT_EQ(Pixel(103, 104), 11);
  EXPECT_EQ(gfx::GetPixel(3, 4), 11);
  gfx::SetColor(4);
  gfx::MoveTo(0, 10);
  // LineTo leaves the current position at its end point, so the next call starts from (5, 10). The
  // corner pixel belongs to both lines but is one entry in the map.
  gfx::LineTo(5, 10);
  gfx::LineTo(5, 12);
  const Picture expected = {{{100, 110}, 4}, {{101, 110}, 4}, {{102, 110}, 4},
                            {{103, 110}, 4}, {{104, 110}, 4}, {{105, 110}, 4},
                            {{105, 111}, 4}, {{105, 112}, 4}, {{103, 104}, 11}};
  EXPECT_EQ(Lit(), expected);
}

TEST_F(GraphicsTest, WithoutViewportClippingOnlyTheScreenCutsAndNothingWraps) {
  gfx::SetViewPort(600, 400, 619, 409, false);
  gfx::SetFillPattern(gfx::kSolidFill, 2);
  // With the viewport's origin added, the bar runs from (-400, -600) to (1600, 1400), which covers
  // the whole screen although the viewport is only 20 by 10.
  gfx::Bar(-1000, -1000, 1000, 1000);
  EXPECT_EQ(Lit().size(), static_cast<std::size_t>(video::kWidth * video::kHeight));
  EXPECT_EQ(gfx::GetPixel(39, 79), 2);  // the screen's last pixel
  EXPECT_EQ(gfx::GetPixel(40, 79), 0);  // off the screen

  video::ResetVram();
  gfx::OutTextXY(36, 0, "M");  // its cell starts at x = 636
  Picture expected;
  // The glyph's columns 4..7 would fall at x 640..643. They must vanish and not turn up at the
  // left edge of the next row, so only four columns are expected.
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (GlyphBit('M', row, column)) expected[{636 + column, 400 + row}] = 15;
    }
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Lit(), expected);
}

TEST_F(GraphicsTest, VerticalTextTurnsEachGlyphCounterClockwiseAndReadsUpwards) {
  gfx::SetColor(14);
  gfx::SetTextStyle(0, gfx::TextDirection::Vertical, 1);
  gfx::OutTextXY(100, 100, "R");
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // The glyph's top row becomes the cell's left column, its left column the bottom row.
      ASSERT_EQ(Pixel(100 + row, 107 - column), GlyphBit('R', row, column) ? 14 : 0)
          << row << "," << column;
    }
  }

  // Only the page is cleared; colour 14 and the vertical style stay in force for the title.
  video::ResetVram();
  const std::string_view title = "Uroven jasu";
  // Eleven characters of 8 rows take 88 rows, y 230..317. The cells are 8 wide from x = 635, so
  // five of their columns are on the screen.
  gfx::OutTextXY(635, 230, title);
  const Picture lit = Lit();
  ASSERT_FALSE(lit.empty());
  for (const auto& [point, colour] : lit) {
    EXPECT_GE(point.first, 635);
    EXPECT_GE(point.second, 230);
    EXPECT_LE(point.second, 317);
  }
  // The first character, 'U', sits in the bottom cell (y 310..317); only the columns up to
  // x = 639 of each cell are on the screen.
  Picture expected;
  for (std::size_t k = 0; k < title.size(); ++k) {
    // Text reads upwards, so the cell order is reversed: the first character gets 230 + 80 = 310
    // and the last one 230.
    const int top = 230 + 8 * static_cast<int>(title.size() - 1 - k);
    // After the turn a glyph's row gives the x coordinate, so cutting at x = 639 means leaving out
    // glyph rows 5..7 and not columns.
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (GlyphBit(title[k], row, column)) expected[{635 + row, top + 7 - column}] = 14;
      }
    }
  }
  EXPECT_EQ(lit, expected);
}

TEST_F(GraphicsTest, HorizontalTextScalesEachGlyphPixelToASquareBlock) {
  struct Case {
    int line;
    int size, scale;
  };
  const Case cases[] = {
      {__LINE__, 1, 1},
      {__LINE__, 3, 3},   // the title screen's size
      {__LINE__, 0, 1},   // size 0 draws as 1
      {__LINE__, -2, 1},  // a nonsense size draws as 1 too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    video::ResetVram();
    gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, c.size);
    gfx::OutTextXY(50, 60, "Ab");
    Picture expected;
    const std::string_view text = "Ab";
    for (std::size_t k = 0; k < text.size(); ++k) {
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          if (!GlyphBit(text[k], row, column)) continue;
          // Both the cell width and the offset within the cell grow with the scale. For 'b' at
          // scale 3, column 2 starts at 50 + 24 + 6 = 80.
          const int left = 50 + 8 * c.scale * static_cast<int>(k) + column * c.scale;
          const int top = 60 + row * c.scale;
          for (int dy = 0; dy < c.scale; ++dy) {
            for (int dx = 0; dx < c.scale; ++dx) expected[{left + dx, top + dy}] = 15;
          }
        }
      }
    }
    EXPECT_EQ(Lit(), expected);
  }
}

TEST_F(GraphicsTest, DashedLineRepeatsItsGapsAndSolidLineHasNone) {
  gfx::Line(10, 50, 200, 50);
  for (int x = 10; x <= 200; ++x) ASSERT_EQ(Pixel(x, 50), 15) << x;
  // 191 is 200 - 10 + 1: both end points are drawn, and nothing off the line is.
  EXPECT_EQ(Lit().size(), 191u);

  video::ResetVram();
  gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
  gfx::Line(10, 50, 200, 50);
  EXPECT_EQ(Pixel(10, 50), 15);  // a line starts with a drawn pixel
  int gaps = 0;
  for (int x = 10; x <= 200; ++x) {
    if (Pixel(x, 50) == 0) ++gaps;
    // Compares only while the partner pixel is still on the line. Past x = 200 the page is blank,
    // and a dash there would fail wrongly.
    if (x + 8 <= 200) {
      ASSERT_EQ(Pixel(x, 50), Pixel(x + 8, 50)) << x;
    }
  }
  // These are wide bounds that merely rule out a solid or nearly empty line. Five drawn and three
  // skipped gives 71 gaps in 191 pixels; the exact pattern has its own test.
  EXPECT_GT(gaps, 40);
  EXPECT_LT(gaps, 151);

  gfx::Line(200, 60, 10, 60);  // drawn backwards, the dashes start at its own start
  EXPECT_EQ(Pixel(200, 60), 15);
  // Row 50 is still on the page and serves as the mirror image: x = 200 on row 60 is compared with
  // x = 10 on row 50.
  for (int x = 10; x <= 200; ++x) ASSERT_EQ(Pixel(x, 60) != 0, Pixel(210 - x, 50) != 0) << x;
}

// The pixels at (x, y), (x + dx, y + dy), ... as '#' for a lit pixel and '.' for colour 0.
std::string Trace(int x, int y, int dx, int dy, int count) {
  std::string trace;
  for (int k = 0; k < count; ++k) trace += Pixel(x + k * dx, y + k * dy) != 0 ? '#' : '.';
  return trace;
}

TEST_F(GraphicsTest, DashedLineDrawsFiveAndLeavesThreeCountedFromItsOwnStart) {
  // Five periods of eight steps, matching lines of 40 pixels with both ends included.
  constexpr std::string_view kForty = "#####...#####...#####...#####...#####...";
  struct Case {
    int line;
    int x1, y1, x2, y2;        // the line
    int traceX, traceY, dx, dy;  // where the trace starts and how it steps
    std::string_view expected;
  };
  const Case cases[] = {
      {__LINE__, 10, 50, 49, 50, 10, 50, 1, 0, kForty},
      {__LINE__, 49, 60, 10, 60, 49, 60, -1, 0, kForty},  // backwards: dashes from its start
      {__LINE__, 100, 10, 100, 49, 100, 10, 0, 1, kForty},
      {__LINE__, 200, 10, 239, 49, 200, 10, 1, 1, kForty},  // diagonal: counted along x
      // Starting three pixels left of the screen, the visible part begins at the fourth step.
      {__LINE__, -3, 70, 36, 70, 0, 70, 1, 0, "##...#####...#####...#####...#####..."},
  };
  // One call is enough for all cases, because clearing video memory does not change the line
  // style. Each Line call must start its dashes anew, or the second case would depend on the
  // first.
  gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    video::ResetVram();
    gfx::Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Trace(c.traceX, c.traceY, c.dx, c.dy, static_cast<int>(c.expected.size())), c.expected);
    // The trace looks only along the line, so the total is compared as well: 25 lit pixels for a
    // full forty steps, 22 for the line starting off the screen.
    EXPECT_EQ(Lit().size(), static_cast<std::size_t>(std::ranges::count(c.expected, '#'))) << "nothing off the line";
  }
}

// Every drawing primitive copies its colour over what is there, on its general path and on its
// fast ones (solid rows of bars, whole glyphs, large text): over colour 5, colour 9 must stay 9
// and never become 5 XOR 9.
TEST_F(GraphicsTest, EveryPrimitiveCopiesItsColourOverThePage) {
  struct Case {
    int line;
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {__LINE__, "pixel", [] { gfx::PutPixel(20, 20, 9); }},
      {__LINE__, "solid line", [] { gfx::Line(10, 10, 300, 200); }},
      {__LINE__, "dashed line", [] {
         gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
         gfx::Line(10, 10, 300, 10);
       }},
      {__LINE__, "circle", [] { gfx::Circle(100, 100, 30); }},
      {__LINE__, "solid bar", [] {
         gfx::SetFillPattern(gfx::kSolidFill, 9);
         gfx::Bar(10, 10, 200, 100);
       }},
      {__LINE__, "patterned bar", [] {
         gfx::SetFillPattern({0xAA, 0x55, 0xFF, 0, 0xAA, 0x55, 0xFF, 0}, 9);
         gfx::Bar(10, 10, 200, 100);
       }},
      {__LINE__, "text", [] { gfx::OutTextXY(10, 10, "Obraz 1234"); }},
      {__LINE__, "text cut by the edge", [] { gfx::OutTextXY(620, 10, "Obraz"); }},
      {__LINE__, "large text", [] {
         gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, 3);
         gfx::OutTextXY(10, 10, "Obraz");
       }},
      {__LINE__, "vertical text", [] {
         gfx::SetTextStyle(0, gfx::TextDirection::Vertical, 1);
         gfx::OutTextXY(10, 10, "Obraz");
       }},
      {__LINE__, "saved rectangle put normally", [] {
         std::vector<std::uint8_t> saved(gfx::ImageSize(0, 0, 9, 9));
         gfx::GetImage(0, 0, 9, 9, saved.data());
         // PutImage gets only a pointer, so the rectangle's size has to travel in the buffer. The
         // first four bytes are left as GetImage wrote them, and the bytes after them, which hold
         // the background's 5, become 9.
         for (std::size_t k = 4; k < saved.size(); ++k) saved[k] = 9;
         gfx::PutImage(50, 50, saved.data(), gfx::PutOp::Normal);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row of line " << c.line << ": " << c.what);
    // Cases change the line, fill and text styles, so the state is reset for each one. The reset
    // also puts the colour back to 15, which is why SetColor(9) has to follow it.
    gfx::ResetGraphics();
    video::Page& page = video::Vram().pages[0];
    // A non-zero background is essential: over colour 0, copying and XOR give the same pixels.
    page.fill(5);
    gfx::SetColor(9);
    c.draw();
    // Without this a primitive that drew nothing would pass the next check. The patterned bar also
    // leaves zeros, so counting only 9 and 5 ^ 9 = 12 suits every case.
    EXPECT_GT(std::ranges::count(page, 9), 0) << "the primitive drew";
    EXPECT_EQ(std::ranges::count(page, 5 ^ 9), 0) << "a pixel was XORed";
  }
}

// The pixels of the true line on the screen: each step i along the longer axis lies
// floor(i * shorter / longer + 1/2) pixels from the start along the shorter one.
Picture TrueLineOnScreen(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  // Walks the screen's columns or rows instead of the line's steps, so the work stays at 640 or
  // 480 turns even when the end points are billions of pixels apart.
  Picture line;
  const std::int64_t dirX = x2 < x1 ? -1 : 1, dirY = y2 < y1 ? -1 : 1;
  // The lengths are never negative. From INT_MIN to INT_MAX the length is 2^32 - 1, which does not
  // fit an int, hence the 64-bit parameters.
  const std::int64_t lengthX = (x2 - x1) * dirX, lengthY = (y2 - y1) * dirY;
  // A line at exactly 45 degrees counts as x-major.
  const bool xMajor = lengthX >= lengthY;
  const std::int64_t longer = xMajor ? lengthX : lengthY, shorter = xMajor ? lengthY : lengthX;
  const std::int64_t majorStart = xMajor ? x1 : y1, majorDir = xMajor ? dirX : dirY;
  const std::int64_t minorStart = xMajor ? y1 : x1, minorDir = xMajor ? dirY : dirX;
  for (int major = 0; major < (xMajor ? video::kWidth : video::kHeight); ++major) {
    // The step number counted from the line's own start, also when it runs leftwards or upwards;
    // values outside 0..longer lie beyond its ends.
    const std::int64_t i = (major - majorStart) * majorDir;
    if (i < 0 || i > longer) continue;
    // The fraction plus one half in whole numbers, so no rounding error creeps in. With longer 4
    // and shorter 1, step 1 gives 6 / 8 = 0 and step 2 gives 8 / 8 = 1: a tie moves away from the
    // start. The product can reach about 2^65, so it needs 128 bits. A single-point line has
    // longer 0 and must avoid the division.
    const auto offset =
        longer == 0
            ? 0
            : static_cast<std::int64_t>((__int128{2} * i * shorter + longer) / (2 * longer));
    const std::int64_t minor = minorStart + minorDir * offset;
    if (minor < 0 || minor >= (xMajor ? video::kHeight : video::kWidth)) continue;
    const int m = static_cast<int>(minor);
    line[xMajor ? Point{major, m} : Point{m, major}] = 15;
  }
  return line;
}

TEST_F(GraphicsTest, LineWithFarAwayEndpointsDrawsExactlyTheTrueLineOnTheScreen) {
  struct Case {
    int line;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {__LINE__, -32768, -20000, 32767, 20479},
      {__LINE__, 32767, 20479, -32768, -20000},        // the same line backwards
      {__LINE__, -100000, 240, 100000, 250},           // nearly horizontal
      {__LINE__, 320, -1000000000, 321, 1000000000},   // nearly vertical
      {__LINE__, INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // the whole range
      {__LINE__, INT_MAX, INT_MIN, INT_MIN + 700, INT_MAX},
      {__LINE__, 639, 479, 639, 479},  // one pixel in the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    video::ResetVram();
    gfx::Line(c.x1, c.y1, c.x2, c.y2);
    const Picture expected = TrueLineOnScreen(c.x1, c.y1, c.x2, c.y2);
    // A line that missed the screen would compare two empty pictures and prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Lit(), expected);
  }
}

TEST_F(GraphicsTest, CircleOutlinesAreExactAndRound) {
  struct Case {
    int line;
    int radius;
    // Offsets from the centre, listed in full, so pixels that are absent and pixels in excess both
    // fail.
    std::set<Point> offsets;
  };
  const Case cases[] = {
      {__LINE__,
       2,  // the graph's point marker: a ring without corners
       {{0, -2},
        {1, -2},
        {-1, -2},
        {0, 2},
        {1, 2},
        {-1, 2},
        {-2, 0},
        {-2, 1},
        {-2, -1},
        {2, 0},
        {2, 1},
        {2, -1}}},
      {__LINE__, 1, {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}},
      {__LINE__, 0, {{0, 0}}},
      {__LINE__, -1, {}},  // a negative radius draws nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    video::ResetVram();
    gfx::SetColor(15);
    gfx::Circle(100, 200, c.radius);
    Picture expected;
    for (const auto& [dx, dy] : c.offsets) expected[{100 + dx, 200 + dy}] = 15;
    EXPECT_EQ(Lit(), expected);
  }

  // A larger circle: every pixel within half a pixel of the true circle, and one pixel in each
  // column of the flat top octants.
  video::ResetVram();
  constexpr int kRadius = 20;
  gfx::Circle(100, 200, kRadius);
  std::map<int, int> topPixelsInColumn;
  for (const auto& [point, colour] : Lit()) {
    const int dx = point.first - 100, dy = point.second - 200;
    EXPECT_NEAR(std::hypot(dx, dy), kRadius, 0.5) << dx << "," << dy;
    // Keeps the part of the circle at least as high above the centre as it is far to the side. The
    // limit is 20 / sqrt(2), about 14.1, which gives the columns -14..14.
    if (dy < 0 && -dy >= std::abs(dx)) ++topPixelsInColumn[dx];
  }
  EXPECT_EQ(topPixelsInColumn.size(), 29u);  // columns -14..14
  for (const auto& [dx, count] : topPixelsInColumn) EXPECT_EQ(count, 1) << dx;
}

TEST_F(GraphicsTest, ActivePageTakesDrawingReadingAndClearing) {
  gfx::PutPixel(5, 5, 3);
  gfx::SetActivePage(1);
  gfx::SetColor(14);
  gfx::Line(0, 0, 9, 0);
  EXPECT_EQ(gfx::GetPixel(9, 0), 14);
  // Page 0 has colour 3 at this place, so reading 0 shows that GetPixel follows the active page.
  EXPECT_EQ(gfx::GetPixel(5, 5), 0);
  EXPECT_EQ(Pixel(9, 0, 0), 0);
  gfx::MoveTo(30, 30);
  gfx::ClearDevice();
  EXPECT_TRUE(Lit(1).empty());
  gfx::LineTo(0, 2);  // ClearDevice moved the position back to (0, 0)
  // The line includes its starting pixel. Had the position stayed at (30, 30), (0, 0) would still
  // be blank.
  EXPECT_EQ(Pixel(0, 0, 1), 14);
  gfx::SetActivePage(0);
  // Clearing page 1 must not have touched page 0.
  EXPECT_EQ(gfx::GetPixel(5, 5), 3);
}

TEST_F(GraphicsTest, SetRGBPaletteWritesTheColourRegister) {
  gfx::SetRGBPalette(20, 11, 22, 33);
  gfx::SetRGBPalette(63, 63, 0, 1);
  const auto& registers = video::Vram().registers;
  EXPECT_EQ(registers[20].r, 11);
  EXPECT_EQ(registers[20].g, 22);
  EXPECT_EQ(registers[20].b, 33);
  EXPECT_EQ(registers[63].r, 63);
  EXPECT_EQ(registers[63].b, 1);
  // The register next to the one written still holds the zeros left by the fixture's reset.
  EXPECT_EQ(registers[19].r + registers[19].g + registers[19].b, 0);
}

TEST_F(GraphicsTest, ResetGraphicsRestoresTheStartingState) {
  // Every setting here differs from its starting value, so one that the reset forgot shows up
  // below.
  gfx::SetColor(3);
  gfx::SetFillPattern(gfx::kEmptyFill, 4);
  gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
  gfx::SetTextStyle(0, gfx::TextDirection::Vertical, 3);
  gfx::SetViewPort(10, 10, 20, 20, false);
  gfx::MoveTo(5, 5);
  gfx::SetActivePage(1);

  gfx::ResetGraphics();
  EXPECT_EQ(gfx::GetColor(), 15);
  const gfx::ViewPort view = gfx::GetViewSettings();
  EXPECT_EQ(view.x1, 0);
  EXPECT_EQ(view.y1, 0);
  EXPECT_EQ(view.x2, gfx::kMaxX);
  EXPECT_EQ(view.y2, gfx::kMaxY);
  EXPECT_TRUE(view.clip);

  // The line style, fill, text style, position and page are checked through their effect: each
  // draws differently, or elsewhere, if its old value survives.
  gfx::LineTo(40, 0);             // solid, from (0, 0), on page 0
  gfx::Bar(0, 2, 7, 2);           // solid fill in colour 15
  gfx::OutTextXY(100, 100, "L");  // horizontal, size 1
  Picture expected;
  for (int x = 0; x <= 40; ++x) expected[{x, 0}] = 15;
  for (int x = 0; x <= 7; ++x) expected[{x, 2}] = 15;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (GlyphBit('L', row, column)) expected[{100 + column, 100 + row}] = 15;
    }
  }
  EXPECT_EQ(Lit(0), expected);
  // Page 1 was active before the reset, so drawing that still went there would be caught here.
  EXPECT_TRUE(Lit(1).empty());
}

}  // namespace
