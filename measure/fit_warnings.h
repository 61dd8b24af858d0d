#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/series_result.h"

// When a measured dimension means little: the rules that judge a series of counts and its fit,
// with what they saw. Pure: the caller gives the series and the facts of its selection
// (SelectionFacts, measure/selection_facts.h), so that a whole image, one feature of it or any
// other series of counts is judged by the same rules.
namespace measure {

// In the order in which they are reported.
enum class FitWarningCode { FewPixels, FewBoxes, RasterOverRegion, Flat, TwoPoints, NotStraight, EdgeBias };

// The code as the outputs write it: few_pixels, few_boxes, raster_over_region, flat, two_points,
// not_straight, edge_bias.
const char* FitWarningName(FitWarningCode code);

struct FitWarning {
  FitWarningCode code = FitWarningCode::FewPixels;
  // What was seen, in words: "12 selected pixels, fewer than 50".
  std::string detail;
};

// Fewer selected pixels than this are too few to have a dimension.
inline constexpr std::int64_t kFewestSelectedPixels = 50;
// A raster of the fit with fewer occupied boxes than this says little of the scaling.
inline constexpr std::int64_t kFewestFittedBoxes = 4;
// A raster of the fit larger than this share of the region's shorter side.
inline constexpr double kLargestRasterShareOfSide = 0.5;
// A fit of fewer points than this has no standard error and shows no curvature.
inline constexpr std::int64_t kFewestFitPoints = 3;
// A local slope (the D of two neighbouring rasters of the fit) departs from the fitted D when it
// differs by more than max(kSlopeStandardErrors * SE, kLeastSlopeTolerance); or the fit is not
// straight when its R^2 lies below kStraightRSquared.
inline constexpr double kSlopeStandardErrors = 3;
inline constexpr double kLeastSlopeTolerance = 0.05;
inline constexpr double kStraightRSquared = 0.99;

// What the rules need to know of the selection besides its counts.
struct SelectionFacts {
  // The selected pixels of the region (before an outline is taken of them).
  std::int64_t selectedPixels = 0;
  // The region's sides in pixels.
  std::int64_t regionWidth = 0, regionHeight = 0;
  // Whether a counted pixel lies in a box of the largest raster of the fit that the region's edge
  // cuts (SelectionInCutBoxes).
  bool inCutBoxes = false;
};

// The warnings of a series, in the order of their codes, each at most once:
// - few_pixels: fewer than kFewestSelectedPixels selected pixels;
// - few_boxes: a raster of the fit with 1 .. kFewestFittedBoxes - 1 occupied boxes;
// - raster_over_region: a raster of the fit larger than kLargestRasterShareOfSide of the
//   region's shorter side;
// - flat: two rasters of the fit with the same count;
// - two_points: fewer than kFewestFitPoints points in the fit;
// - not_straight: a local slope of neighbouring rasters of the fit departs from D (see above),
//   or R^2 below kStraightRSquared; the detail says which;
// - edge_bias: facts.inCutBoxes.
// The rasters of the fit are those of m.FittedRasters() with at least one occupied box.
std::vector<FitWarning> FitWarnings(const SeriesMeasurement& m, const SelectionFacts& facts);

}  // namespace measure
