// The picture of a multifractal spectrum that `count --plot` writes, checked on the video memory
// it is drawn into.
#include "analysis/multifractal_picture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/video_memory.h"
#include "screen/picture_canvas.h"

namespace {

constexpr int kPointColour = 15;

int PixelAt(int x, int y) { return video::Vram().pages[0][static_cast<std::size_t>(y) * video::kWidth + x]; }

TEST(SpectrumPictureTest, EachPanelShowsItsPointsWhereTheAxesPutThem) {
  // tau(q) = q - 1 at q = -1, 0, 1 (D_q = 1) and f = alpha = 1: the points lie on the axes' ends.
  measure::SpectrumMeasurement m;
  for (const double q : {-1.0, 0.0, 1.0}) {
    measure::SpectrumPoint p;
    p.q = q;
    p.tau = q - 1;
    p.dq = p.alpha = p.f = 1.0;
    m.points.push_back(p);
  }
  const PictureCanvas canvas;
  DrawSpectrumPicture("spot", m);
  // tau from -2 to 0 over q from -1 to 1: the point (0, -1) at the middle of the left panel, whose
  // box runs across 50..305 and down 20..380; a circle of radius 2 lights the pixel 2 above it.
  EXPECT_EQ(PixelAt((50 + 305) / 2, (20 + 380) / 2 - 2), kPointColour);
  // alpha and f are 1 everywhere: their axes 0.9..1.1, the point in the middle of the right panel.
  EXPECT_EQ(PixelAt((380 + 630) / 2, (20 + 380) / 2 - 2), kPointColour);
  EXPECT_EQ(SpectrumAxisFor(1, 1).low, 0.9);
  EXPECT_EQ(SpectrumAxisFor(-2, 0).high, 0);
  EXPECT_EQ(SpectrumAxisFor(INFINITY, -INFINITY).high, 1) << "no points";
}

}  // namespace
