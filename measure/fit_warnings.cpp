/*
 * Judges a measured series and its fit by a fixed sequence of rules and puts into words what each
 * rule saw. FitWarnings first reduces the series to the fitted rasters that have boxes, and that
 * one list feeds the helpers that look at single rasters or pairs of them. The remaining rules
 * read the selection's facts or the fit directly. A helper returns its detail text, or nothing
 * when it finds no cause, and only a present text becomes a warning. The order of the calls is
 * therefore the order of the report.
 */
#include "measure/fit_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace measure {

namespace {

// A text beyond 47 characters is cut by snprintf but still terminated.
std::string Figure(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Raster(int raster) { return std::to_string(raster); }

// The rasters of the fit: those of the fit's range with boxes.
std::vector<RasterSeries> FittedWithBoxes(const SeriesMeasurement& m) {
  std::vector<RasterSeries> fitted;
  // The order of FittedRasters() is kept, because NotStraight pairs neighbours in it and
  // FitWarnings names its front. Dropping an empty raster makes the rasters on both sides of it
  // neighbours.
  for (const RasterSeries& r : m.FittedRasters())
    if (r.boxes > 0) fitted.push_back(r);
  return fitted;
}

// Stops at the first raster below the limit, so several of them still give one warning. With the
// limit 4, a count of 3 is reported and 4 passes.
std::optional<std::string> FewBoxes(const std::vector<RasterSeries>& fitted) {
  for (const RasterSeries& r : fitted)
    if (r.boxes < kFewestFittedBoxes)
      return "raster " + Raster(r.raster) + " has " + std::to_string(r.boxes) + " occupied boxes, fewer than " +
             std::to_string(kFewestFittedBoxes);
  return std::nullopt;
}

// The detail's words name the share.
static_assert(kLargestRasterShareOfSide == 0.5);

std::optional<std::string> RasterOverRegion(const std::vector<RasterSeries>& fitted, const SelectionFacts& facts) {
  // The half is taken in floating point, so an odd side is not rounded: for a side of 25 the limit
  // is 12.5, raster 12 passes and 13 is reported.
  const std::int64_t shorter = std::min(facts.regionWidth, facts.regionHeight);
  for (const RasterSeries& r : fitted)
    if (r.raster > kLargestRasterShareOfSide * static_cast<double>(shorter))
      return "raster " + Raster(r.raster) + " is larger than half the region's shorter side of " +
             std::to_string(shorter) + " pixels";
  return std::nullopt;
}

// Sorting by count brings equal counts together even when their rasters are not neighbours in the
// series. Rasters 8, 4, 2 with counts 5, 7, 5 sort to (5, 2), (5, 8), (7, 4), and the first two
// match. Of several repeated counts the smallest is reported.
std::optional<std::string> Flat(const std::vector<RasterSeries>& fitted) {
  std::vector<std::pair<std::int64_t, int>> counts;
  for (const RasterSeries& r : fitted) counts.emplace_back(r.boxes, r.raster);
  std::sort(counts.begin(), counts.end());
  for (std::size_t k = 1; k < counts.size(); ++k)
    if (counts[k].first == counts[k - 1].first)
      return "rasters " + Raster(std::max(counts[k].second, counts[k - 1].second)) + " and " +
             Raster(std::min(counts[k].second, counts[k - 1].second)) + " both have " + std::to_string(counts[k].first) +
             " occupied boxes";
  return std::nullopt;
}

// The local slope that departs furthest from D beyond the tolerance, and R^2 below its least.
std::optional<std::string> NotStraight(const std::vector<RasterSeries>& fitted, const LogLogFit& fit) {
  std::string detail;
  if (fit.rSquared && *fit.rSquared < kStraightRSquared)
    detail = "R^2 " + Figure(*fit.rSquared, 4) + " below " + Figure(kStraightRSquared, 2);
  if (fit.dimension) {
    // Without a standard error the fixed tolerance stands alone. An error of 0.01 gives 0.03, so
    // 0.05 applies; an error of 0.04 gives 0.12.
    const double tolerance =
        std::max(fit.dimensionError ? kSlopeStandardErrors * *fit.dimensionError : 0.0, kLeastSlopeTolerance);
    // Starting at the tolerance lets one comparison both test a departure and search for the
    // largest; of equal departures the first is kept.
    double worst = tolerance;
    std::string slope;
    for (std::size_t k = 1; k < fitted.size(); ++k) {
      const std::optional<double> local =
          PairDimension({fitted[k - 1].raster, fitted[k - 1].boxes}, {fitted[k].raster, fitted[k].boxes});
      if (!local || std::fabs(*local - *fit.dimension) <= worst) continue;
      worst = std::fabs(*local - *fit.dimension);
      // Rewritten at each larger departure, so the text left after the loop names the furthest
      // pair.
      slope = "the local slope " + Figure(*local, 4) + " of rasters " + Raster(fitted[k - 1].raster) + " and " +
              Raster(fitted[k].raster) + " lies " + Figure(worst, 4) + " from D " + Figure(*fit.dimension, 4) +
              ", more than max(" + Figure(kSlopeStandardErrors, 0) + " SE, " + Figure(kLeastSlopeTolerance, 2) +
              ") = " + Figure(tolerance, 4);
    }
    if (!slope.empty()) detail += (detail.empty() ? "" : "; ") + slope;
  }
  if (detail.empty()) return std::nullopt;
  return detail;
}

}  // namespace

const char* FitWarningName(FitWarningCode code) {
  switch (code) {
    case FitWarningCode::FewPixels: return "few_pixels";
    case FitWarningCode::FewBoxes: return "few_boxes";
    case FitWarningCode::RasterOverRegion: return "raster_over_region";
    case FitWarningCode::Flat: return "flat";
    case FitWarningCode::TwoPoints: return "two_points";
    case FitWarningCode::NotStraight: return "not_straight";
    case FitWarningCode::EdgeBias: return "edge_bias";
  }
  // Reached only by a value outside the enumerators, as the switch names each of them.
  return "";
}

std::vector<FitWarning> FitWarnings(const SeriesMeasurement& m, const SelectionFacts& facts) {
  std::vector<FitWarning> warnings;
  const auto add = [&warnings](FitWarningCode code, const std::optional<std::string>& detail) {
    if (detail) warnings.push_back({code, *detail});
  };
  const std::vector<RasterSeries> fitted = FittedWithBoxes(m);
  if (facts.selectedPixels < kFewestSelectedPixels)
    add(FitWarningCode::FewPixels, std::to_string(facts.selectedPixels) + " selected pixels, fewer than " +
                                       std::to_string(kFewestSelectedPixels));
  add(FitWarningCode::FewBoxes, FewBoxes(fitted));
  add(FitWarningCode::RasterOverRegion, RasterOverRegion(fitted, facts));
  add(FitWarningCode::Flat, Flat(fitted));
  if (m.fit.points < kFewestFitPoints)
    add(FitWarningCode::TwoPoints,
        std::to_string(m.fit.points) + " points in the fit, fewer than " + std::to_string(kFewestFitPoints));
  add(FitWarningCode::NotStraight, NotStraight(fitted, m.fit));
  // front() needs an element, so a dash stands for the raster when none of the fit has boxes.
  if (facts.inCutBoxes)
    add(FitWarningCode::EdgeBias, "the selection reaches into boxes of raster " +
                                      (fitted.empty() ? std::string("-") : Raster(fitted.front().raster)) +
                                      " that the region's edge cuts");
  return warnings;
}

}  // namespace measure
