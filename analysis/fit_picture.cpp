/*
 * Turns a measured series into a full-screen log-log diagram with its figures beneath. The axis
 * ranges are worked out first from the counts, and that one scale places ticks, points and fitted
 * line, so they agree. Axes and figures use screen coordinates under the caller's viewport. Points
 * and line come in between, under a clipping viewport with its origin at the plot box's corner,
 * hence InBoxX and InBoxY.
 */
#include "analysis/fit_picture.h"

#include <algorithm>
#include <cmath>

#include "analysis/graph_style.h"
#include "screen/graphics.h"
#include "screen/text_format.h"

namespace {

constexpr int kCharWidth = 8;
// Starting at x = 8, 78 characters of 8 pixels end before x = 632, inside the frame's right edge
// at 638.
constexpr int kTitleCharacters = 78;

// Coordinates far outside the screen are brought near it, so that the clipped drawing stays
// within integers; anything beyond the bounds is off the plot box anyway.
int Pixel(double value) { return static_cast<int>(RoundHalfAway(value, -4000, 4000)); }

// The spread of counts over the origins, or the count alone.
std::pair<std::int64_t, std::int64_t> CountRange(const measure::RasterSeries& r) {
  if (!r.overOrigins || !r.overOrigins->minimum) return {r.boxes, r.boxes};
  return {static_cast<std::int64_t>(*r.overOrigins->minimum), static_cast<std::int64_t>(*r.overOrigins->maximum)};
}

// A tick every `step` units, so that an axis has at most about ten numbers.
int TickStep(int span) { return std::max(1, (span + 9) / 10); }

void DrawAxes(const FitPictureScale& scale) {
  gfx::SetColor(kGraphFrameColour);
  gfx::Rectangle(1, 1, 638, 423);
  gfx::Rectangle(kFitBoxLeft, kFitBoxTop, kFitBoxRight, kFitBoxBottom);
  gfx::Rectangle(1, 427, 638, 478);
  gfx::OutTextXY(kFitBoxLeft + 5, kFitBoxTop + 5, "ln N");
  gfx::OutTextXY(kFitBoxRight - 37, kFitBoxBottom - 10, "ln R");
  // Ticks count from xLow, so the upper end may go unnumbered: a span of 11 gives a step of 2 and
  // a last tick at xLow + 10.
  for (int k = scale.xLow; k <= scale.xHigh; k += TickStep(scale.xHigh - scale.xLow)) {
    const int x = scale.Column(k);
    gfx::Line(x, kFitBoxBottom, x, kFitBoxBottom + 5);
    const std::string number = IntText(k);
    gfx::OutTextXY(x - static_cast<int>(number.size()) * kCharWidth / 2 + 1, kFitBoxBottom + 8, number);
  }
  for (int k = scale.yLow; k <= scale.yHigh; k += TickStep(scale.yHigh - scale.yLow)) {
    const int y = scale.Row(k);
    gfx::Line(kFitBoxLeft - 5, y, kFitBoxLeft, y);
    // Three characters start at x = 28 and end before 52, clear of the tick that begins at 55.
    gfx::OutTextXY(kFitBoxLeft - 8 - 3 * kCharWidth, y - 3, IntTextWidth(k, 3));
  }
}

// Drawing in the plot box's viewport, which cuts off what lies outside the box: screen
// coordinates less the box's corner.
int InBoxX(int screenX) { return screenX - kFitBoxLeft; }
int InBoxY(int screenY) { return screenY - kFitBoxTop; }

void DrawPoints(const FitPictureScale& scale, const measure::SeriesMeasurement& m) {
  gfx::SetColor(kGraphTextColour);
  for (const measure::RasterSeries& r : m.rasters) {
    // A count of zero has no finite logarithm; FitPictureScaleFor leaves out the same rasters.
    if (r.boxes <= 0) continue;
    const int x = InBoxX(scale.Column(std::log(static_cast<double>(r.raster))));
    const auto [low, high] = CountRange(r);
    if (high > low) {
      const int top = InBoxY(scale.Row(std::log(static_cast<double>(high))));
      const int bottom = InBoxY(scale.Row(std::log(static_cast<double>(low))));
      gfx::Line(x, top, x, bottom);
      gfx::Line(x - kGraphPointRadius, top, x + kGraphPointRadius, top);
      gfx::Line(x - kGraphPointRadius, bottom, x + kGraphPointRadius, bottom);
    }
    gfx::Circle(x, InBoxY(scale.Row(std::log(static_cast<double>(r.boxes)))), kGraphPointRadius);
  }
}

void DrawFittedLine(const FitPictureScale& scale, const measure::LogLogFit& fit) {
  if (!fit.dimension || !fit.intercept) return;
  // The slope is the negated dimension: intercept 4 and dimension 1.5 on axes 0..5 and 0..10 run
  // from ln N = 4 down to -3.5, and the viewport cuts off the part below 0.
  const double a = *fit.intercept, b = -*fit.dimension;
  gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
  gfx::SetColor(kGraphLineColour);
  gfx::Line(InBoxX(scale.Column(scale.xLow)), InBoxY(scale.Row(a + b * scale.xLow)),
            InBoxX(scale.Column(scale.xHigh)), InBoxY(scale.Row(a + b * scale.xHigh)));
  gfx::SetLineStyle(gfx::LineStyle::Solid, 0, 0);
}

std::string Figure(const std::optional<double>& value, int decimals) {
  return value && std::isfinite(*value) ? RealText(*value, 1, decimals) : "-";
}

void DrawFigures(const std::string& title, const measure::SeriesMeasurement& m) {
  gfx::SetColor(kGraphTextColour);
  gfx::OutTextXY(8, 433, title.substr(0, kTitleCharacters));
  const measure::LogLogFit& fit = m.fit;
  gfx::OutTextXY(8, 445,
                 "D = " + Figure(fit.dimension, 5) + "  SE " + Figure(fit.dimensionError, 5) + "  R^2 " +
                     Figure(fit.rSquared, 5) + "  s " + Figure(fit.residualDeviation, 5) + "  (" +
                     IntText(fit.points) + (fit.points == 1 ? " raster)" : " rasters)"));
  // The same condition as in DrawFittedLine, so the equation and the line appear together.
  if (fit.dimension && fit.intercept) {
    gfx::OutTextXY(8, 456, EquationText({*fit.intercept, -*fit.dimension}));
  }
  if (m.origins > 0) {
    const measure::SampleSummary& d = m.dimensionOverOrigins;
    gfx::OutTextXY(8, 467,
                   "D over " + IntText(d.count) + " origins: mean " + Figure(d.mean, 5) + "  sd " +
                       Figure(d.standardDeviation, 5) + "  min " + Figure(d.minimum, 5) + "  max " +
                       Figure(d.maximum, 5));
  }
}

}  // namespace

// Needs xHigh above xLow, since their difference divides. On the axis 0..5, ln R = 2 lies 2 * 560
// / 5 = 224 pixels in, at column 284.
int FitPictureScale::Column(double lnR) const {
  return kFitBoxLeft + Pixel((lnR - xLow) * (kFitBoxRight - kFitBoxLeft) / (xHigh - xLow));
}

// Screen rows grow downwards, so the height is taken off the bottom edge: on 0..10, ln N = 4 is
// 144 pixels up, at row 236.
int FitPictureScale::Row(double lnN) const {
  return kFitBoxBottom - Pixel((lnN - yLow) * (kFitBoxBottom - kFitBoxTop) / (yHigh - yLow));
}

FitPictureScale FitPictureScaleFor(const measure::SeriesMeasurement& m) {
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  for (const measure::RasterSeries& r : m.rasters) {
    if (r.boxes <= 0) continue;
    const double x = std::log(static_cast<double>(r.raster));
    const auto [low, high] = CountRange(r);
    xMin = std::min(xMin, x), xMax = std::max(xMax, x);
    yMin = std::min(yMin, std::log(static_cast<double>(low)));
    yMax = std::max(yMax, std::log(static_cast<double>(high)));
  }
  // The starting infinities are still crossed when no raster had boxes; returning here keeps them
  // from being converted to int.
  if (xMin > xMax) return {};
  FitPictureScale scale{static_cast<int>(std::floor(xMin)), static_cast<int>(std::ceil(xMax)),
                        static_cast<int>(std::floor(yMin)), static_cast<int>(std::ceil(yMax))};
  // Floor and ceiling coincide when all values are one whole number, as for raster 1 alone, where
  // both are 0; widening keeps Column from dividing by zero.
  if (scale.xHigh == scale.xLow) ++scale.xHigh;
  if (scale.yHigh == scale.yLow) ++scale.yHigh;
  return scale;
}

void DrawFitPicture(const std::string& title, const measure::SeriesMeasurement& m) {
  const FitPictureScale scale = FitPictureScaleFor(m);
  gfx::SetFillPattern(gfx::kSolidFill, kGraphBackgroundColour);
  gfx::Bar(0, 0, gfx::kMaxX, gfx::kMaxY);
  DrawAxes(scale);
  const gfx::ViewPort saved = gfx::GetViewSettings();
  gfx::SetViewPort(kFitBoxLeft, kFitBoxTop, kFitBoxRight, kFitBoxBottom, true);
  DrawPoints(scale, m);
  DrawFittedLine(scale, m.fit);
  // Restored before the figures, whose rows from 433 down are screen coordinates below the plot
  // box.
  gfx::SetViewPort(saved.x1, saved.y1, saved.x2, saved.y2, saved.clip);
  DrawFigures(title, m);
}
