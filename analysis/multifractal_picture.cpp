/*
 * Draws a measured spectrum as two line plots side by side, with a block of text below.
 * DrawSpectrumPicture sorts the measured points into one list for each plot and leaves out points
 * whose values are missing. SpectrumAxisFor picks the ends of an axis from such a list, and
 * DrawPanel gets list and axes together. The axes must be fixed before drawing, because the panel
 * converts values to pixels through them.
 */
#include "analysis/multifractal_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/graph_style.h"
#include "screen/graphics.h"
#include "screen/text_format.h"

namespace {

constexpr int kCharWidth = 8;
constexpr int kTitleCharacters = 78;
constexpr int kPanelTop = 20, kPanelBottom = 380, kTicks = 4;

struct Panel {
  int left, right;
  const char* xName;
  const char* yName;
  SpectrumAxis x, y;

  // Needs x.high above x.low, which SpectrumAxisFor ensures. On the left panel (50 to 305) with an
  // axis of 0..1, the value 0.5 gives 50 + 128 = 178, as 127.5 rounds away from zero.
  int Column(double value) const {
    return left + static_cast<int>(std::lround((value - x.low) * (right - left) / (x.high - x.low)));
  }
  // Screen rows grow downwards, so the offset is subtracted: y.low lies on row 380 and y.high on
  // row 20.
  int Row(double value) const {
    return kPanelBottom - static_cast<int>(std::lround((value - y.low) * (kPanelBottom - kPanelTop) / (y.high - y.low)));
  }
};

struct PlotPoint {
  double x = 0, y = 0;
};

// An empty list leaves infinity above minus infinity, which SpectrumAxisFor answers with its
// default axis.
SpectrumAxis AxisOf(const std::vector<PlotPoint>& points, double PlotPoint::*member) {
  double smallest = INFINITY, largest = -INFINITY;
  for (const PlotPoint& p : points) {
    smallest = std::min(smallest, p.*member);
    largest = std::max(largest, p.*member);
  }
  return SpectrumAxisFor(smallest, largest);
}

void DrawPanel(const Panel& panel, const std::vector<PlotPoint>& points) {
  gfx::SetColor(kGraphFrameColour);
  gfx::Rectangle(panel.left, kPanelTop, panel.right, kPanelBottom);
  gfx::SetColor(kGraphTextColour);
  gfx::OutTextXY(panel.left + 5, kPanelTop + 5, panel.yName);
  gfx::OutTextXY(panel.right - 8 * static_cast<int>(std::string(panel.xName).size()) - 5, kPanelBottom - 10, panel.xName);
  for (int k = 0; k <= kTicks; ++k) {
    const double x = panel.x.low + (panel.x.high - panel.x.low) * k / kTicks;
    const std::string across = RealText(x, 1, 1);
    gfx::Line(panel.Column(x), kPanelBottom, panel.Column(x), kPanelBottom + 4);
    gfx::OutTextXY(panel.Column(x) - static_cast<int>(across.size()) * kCharWidth / 2, kPanelBottom + 8, across);
    const double y = panel.y.low + (panel.y.high - panel.y.low) * k / kTicks;
    const std::string up = RealText(y, 1, 1);
    gfx::Line(panel.left - 4, panel.Row(y), panel.left, panel.Row(y));
    gfx::OutTextXY(panel.left - 6 - static_cast<int>(up.size()) * kCharWidth, panel.Row(y) - 3, up);
  }
  // Inside the viewport coordinates count from the panel's corner, hence the subtraction of left
  // and kPanelTop below. The saved viewport has to come back, or the second panel and the text
  // would be placed relative to this one.
  const gfx::ViewPort saved = gfx::GetViewSettings();
  gfx::SetViewPort(panel.left, kPanelTop, panel.right, kPanelBottom, true);
  gfx::SetColor(kGraphLineColour);
  for (std::size_t k = 1; k < points.size(); ++k)
    gfx::Line(panel.Column(points[k - 1].x) - panel.left, panel.Row(points[k - 1].y) - kPanelTop,
              panel.Column(points[k].x) - panel.left, panel.Row(points[k].y) - kPanelTop);
  gfx::SetColor(kGraphTextColour);
  for (const PlotPoint& p : points)
    gfx::Circle(panel.Column(p.x) - panel.left, panel.Row(p.y) - kPanelTop, kGraphPointRadius);
  gfx::SetViewPort(saved.x1, saved.y1, saved.x2, saved.y2, saved.clip);
}

// Compares q exactly, so a moment that is only nearly 1 is not found. A moment that is absent or
// has no dq gives "-".
std::string DimensionAt(const measure::SpectrumMeasurement& m, double q) {
  for (const measure::SpectrumPoint& p : m.points)
    if (p.q == q && p.dq) return RealText(*p.dq, 1, 5);
  return "-";
}

}  // namespace

SpectrumAxis SpectrumAxisFor(double smallest, double largest) {
  // Written as a negation so that NaN also ends here, along with the reversed infinities of an
  // empty list.
  if (!(smallest <= largest)) return {};
  // Values from 0.23 to 1.87 give an axis of 0.2 to 1.9.
  SpectrumAxis axis{std::floor(smallest * 10) / 10, std::ceil(largest * 10) / 10};
  // A single value of 1.0 would give an axis of no width and a division by zero in Column or Row;
  // it becomes 0.9 to 1.1.
  if (axis.high - axis.low < 0.2) {
    axis.low -= 0.1;
    axis.high += 0.1;
  }
  return axis;
}

void DrawSpectrumPicture(const std::string& title, const measure::SpectrumMeasurement& m) {
  std::vector<PlotPoint> tau, f;
  for (const measure::SpectrumPoint& p : m.points) {
    if (p.tau) tau.push_back({p.q, *p.tau});
    if (p.alpha && p.f) f.push_back({*p.alpha, *p.f});
  }
  gfx::SetFillPattern(gfx::kSolidFill, kGraphBackgroundColour);
  gfx::Bar(0, 0, gfx::kMaxX, gfx::kMaxY);
  gfx::SetColor(kGraphFrameColour);
  gfx::Rectangle(1, 1, 638, 423);
  gfx::Rectangle(1, 427, 638, 478);
  DrawPanel({50, 305, "q", "tau", AxisOf(tau, &PlotPoint::x), AxisOf(tau, &PlotPoint::y)}, tau);
  DrawPanel({380, 630, "alpha", "f", AxisOf(f, &PlotPoint::x), AxisOf(f, &PlotPoint::y)}, f);
  gfx::SetColor(kGraphTextColour);
  // 78 characters of 8 pixels from column 8 end at 632, inside the frame's edge at 638.
  gfx::OutTextXY(8, 433, title.substr(0, kTitleCharacters));
  gfx::OutTextXY(8, 445, "D_0 = " + DimensionAt(m, 0) + "  D_1 = " + DimensionAt(m, 1) + "  D_2 = " + DimensionAt(m, 2) +
                             "  (" + IntText(static_cast<std::int64_t>(m.points.size())) + " moments)");
}
