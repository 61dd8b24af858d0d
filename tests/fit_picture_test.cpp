// The log-log picture that `count --plot` writes, checked on the video memory it is drawn into.
#include "analysis/fit_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "measure/log_log_fit.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "screen/picture_canvas.h"

namespace {

constexpr int kBackground = 2, kPointColour = 15, kLineColour = 13;

// Rasters 16..2 over origins: each with the smallest count and the range over the origins.
struct RasterSpread {
  int raster;
  std::int64_t minimum, maximum;
};

// Only the two extremes enter the accumulator, so the summary's minimum and maximum are exact
// while any other statistic describes just two samples. The fit takes the smallest counts, the
// same values stored with each raster, so points and line belong together.
measure::SeriesMeasurement OverOrigins(const std::vector<RasterSpread>& spreads) {
  measure::SeriesMeasurement m;
  std::vector<measure::RasterCount> smallest;
  for (const RasterSpread& s : spreads) {
    measure::SummaryAccumulator counts;
    counts.Add(static_cast<double>(s.minimum));
    counts.Add(static_cast<double>(s.maximum));
    m.rasters.push_back({s.raster, s.minimum, counts.Result()});
    smallest.push_back({s.raster, s.minimum});
  }
  m.fit = measure::FitLogLog(smallest);
  m.origins = 256;
  return m;
}

// Reads page 0 without a range check, so x and y must lie on the screen. It sees a picture only
// while its canvas is alive.
int PixelAt(int x, int y) { return video::Vram().pages[0][static_cast<std::size_t>(y) * video::kWidth + x]; }

double LnOf(std::int64_t value) { return std::log(static_cast<double>(value)); }

TEST(FitPictureTest, PointsSitOnTheirCountsWithBarsFromTheSmallestToTheLargestCount) {
  const measure::SeriesMeasurement m = OverOrigins({{16, 4, 6}, {8, 9, 12}, {4, 25, 30}, {2, 86, 86}});
  const FitPictureScale scale = FitPictureScaleFor(m);
  EXPECT_EQ(scale.xLow, 0);
  EXPECT_EQ(scale.xHigh, 3) << "ln 16 = 2.77 rounded up";
  EXPECT_EQ(scale.yLow, 1) << "ln 4 = 1.39 rounded down";
  EXPECT_EQ(scale.yHigh, 5) << "ln 86 = 4.45 rounded up";
  // Must exist before the drawing and outlive the last PixelAt, because its destruction puts the
  // previous pages back.
  const PictureCanvas canvas;
  DrawFitPicture("spot", m);

  for (const measure::RasterSeries& r : m.rasters) {
    SCOPED_TRACE(r.raster);
    const int x = scale.Column(LnOf(r.raster));
    const int y = scale.Row(LnOf(r.boxes));
    ASSERT_TRUE(kFitBoxLeft < x && x < kFitBoxRight && kFitBoxTop < y && y < kFitBoxBottom);
    // The circle of radius 2 around the count; the dashed line may cross one of its pixels.
    int onCircle = 0;
    for (const auto& [px, py] : {std::pair{x - 2, y}, {x + 2, y}, {x, y - 2}, {x, y + 2}}) {
      EXPECT_TRUE(PixelAt(px, py) == kPointColour || PixelAt(px, py) == kLineColour) << px << "," << py;
      onCircle += PixelAt(px, py) == kPointColour;
    }
    EXPECT_GE(onCircle, 3);

    const std::int64_t largest = static_cast<std::int64_t>(*r.overOrigins->maximum);
    const int top = scale.Row(LnOf(largest));
    // Raster 2 with 86 and 86 takes this branch. Four rows up is clear of the circle's radius of
    // 2, so point colour there would mean a bar.
    if (largest == r.boxes) {
      EXPECT_NE(PixelAt(x, y), kPointColour) << "a hollow circle";
      EXPECT_NE(PixelAt(x, y - 4), kPointColour) << "no bar where every origin gave the same count";
      continue;
    }
    // The bar runs from the circle up to the largest count, with a cap 5 pixels wide there.
    int other = 0;
    for (int row = top; row <= y; ++row) {
      const int colour = PixelAt(x, row);
      EXPECT_TRUE(colour == kPointColour || colour == kLineColour) << "row " << row;
      other += colour != kPointColour;
    }
    EXPECT_LE(other, 2) << "the line crosses the bar at a pixel or two at most";
    for (int column = x - 2; column <= x + 2; ++column) EXPECT_EQ(PixelAt(column, top), kPointColour) << column;
    EXPECT_EQ(PixelAt(x, top - 1), kBackground) << "the bar ends at the largest count";
  }
}

TEST(FitPictureTest, TheDashedLineIsTheFitAndStaysInThePlotBox) {
  const measure::SeriesMeasurement m = OverOrigins({{32, 3, 5}, {16, 10, 13}, {8, 30, 36}, {4, 70, 80}, {2, 200, 230}});
  ASSERT_TRUE(m.fit.dimension && m.fit.intercept);
  const FitPictureScale scale = FitPictureScaleFor(m);
  const PictureCanvas canvas;
  DrawFitPicture("spot", m);

  // The fit is ln count = a + b ln raster, and the dimension is the negated slope: a dimension of
  // 1.5 gives b = -1.5.
  const double a = *m.fit.intercept, b = -*m.fit.dimension;
  int onLine = 0;
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) {
      if (PixelAt(x, y) != kLineColour) continue;
      ++onLine;
      ASSERT_TRUE(kFitBoxLeft <= x && x <= kFitBoxRight && kFitBoxTop <= y && y <= kFitBoxBottom)
          << "(" << x << "," << y << ") lies outside the plot box";
      // Inverts the scale's Column: the box's left edge is xLow and its right edge xHigh. Rasters
      // 2 to 32 span logarithms 0.69 to 3.47, rounded outwards to 0..4, so the middle of the box
      // stands for 2. The tolerance of 2 rows absorbs rounding to whole pixels.
      const double lnR = scale.xLow + (x - kFitBoxLeft) * double(scale.xHigh - scale.xLow) / (kFitBoxRight - kFitBoxLeft);
      EXPECT_NEAR(y, scale.Row(a + b * lnR), 2) << "column " << x;
    }
  // Without this the loop above would also pass on a picture with no line at all.
  EXPECT_GT(onLine, (kFitBoxRight - kFitBoxLeft) / 4) << "a dashed line across the box";
}

TEST(FitPictureTest, NothingFoundDrawsTheEmptyDiagram) {
  measure::SeriesMeasurement m;
  m.rasters = {{16, 0, std::nullopt}, {8, 0, std::nullopt}};
  m.fit = measure::FitLogLog(std::vector<measure::RasterCount>{{16, 0}, {8, 0}});
  const FitPictureScale scale = FitPictureScaleFor(m);
  // The range 0..5 does not come from the rasters: ln 8 = 2.08 and ln 16 = 2.77 would round to
  // 2..3. Counts of 0 have no logarithm to plot.
  EXPECT_EQ(scale.xLow, 0);
  EXPECT_EQ(scale.xHigh, 5);
  const PictureCanvas canvas;
  DrawFitPicture("nothing", m);
  for (int y = kFitBoxTop + 1; y < kFitBoxBottom; ++y)
    for (int x = kFitBoxLeft + 1; x < kFitBoxRight; ++x) {
      const int colour = PixelAt(x, y);
      // The axis labels stand in the box's corners; nothing else is drawn inside it.
      if (colour != kBackground) {
        ASSERT_NE(colour, kPointColour) << x << "," << y;
        ASSERT_NE(colour, kLineColour) << x << "," << y;
      }
    }
}

TEST(PictureCanvasTest, APictureLeavesTheWindowsPagesAndDrawingStateAsTheyWere) {
  video::ResetVram();
  gfx::ResetGraphics();
  gfx::SetColor(9);
  gfx::SetViewPort(10, 10, 100, 100, true);
  video::Vram().pages[0][1234] = 7;
  const video::Memory before = video::Vram();
  {
    // The inner scope ends the canvas's life before the checks that follow, which need its
    // destructor to have run.
    const PictureCanvas canvas;
    EXPECT_EQ(gfx::GetColor(), 15) << "the canvas starts as a started display";
    DrawFitPicture("spot", OverOrigins({{16, 10, 12}, {8, 30, 33}, {4, 90, 95}}));
    // Pixel (1,1) lies outside the view port 10..100 set above, so it also shows that the canvas
    // does not inherit that clipping.
    EXPECT_NE(PixelAt(1, 1), 0) << "the frame is drawn on the canvas";
  }
  EXPECT_EQ(video::Vram().pages, before.pages);
  EXPECT_EQ(gfx::GetColor(), 9);
  EXPECT_EQ(gfx::GetViewSettings().x1, 10);
  EXPECT_EQ(gfx::GetViewSettings().y2, 100);
  // Drops the colour and view port set here so that later tests in the same process do not start
  // with them.
  gfx::ResetGraphics();
}

}  // namespace
