#pragma once

#include <string>

#include "measure/series_result.h"

// The log-log picture of a series of rasters in the graph's style, drawn on the visible page
// over the whole 640 x 480 screen: every raster with boxes as a circle at (ln R, ln N), with
// origins a bar from the smallest to the largest count over them, the fitted line dashed, and
// below the diagram the title, the fit's figures and its equation. The axes are whole units of
// ln R and ln N chosen to hold every point and bar.
void DrawFitPicture(const std::string& title, const measure::SeriesMeasurement& measurement);

// Where the diagram puts a point: the plot box spans [xLow, xHigh] of ln R across and
// [yLow, yHigh] of ln N upwards, whole units each.
struct FitPictureScale {
  int xLow = 0, xHigh = 5, yLow = 0, yHigh = 10;
  int Column(double lnR) const;
  int Row(double lnN) const;
};

inline constexpr int kFitBoxLeft = 60, kFitBoxTop = 20, kFitBoxRight = 620, kFitBoxBottom = 380;

// The axes for a measurement: from the floor of the smallest to the ceiling of the largest
// value, at least one unit wide; ln R 0..5 and ln N 0..10 when nothing was found.
FitPictureScale FitPictureScaleFor(const measure::SeriesMeasurement& measurement);
