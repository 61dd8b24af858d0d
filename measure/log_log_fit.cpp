/*
 * Derives a dimension from box counts as the negated slope of ln N against ln R. FitLogLog drops
 * empty counts, sums the logarithms, solves for the line and goes over the points again for the
 * error figures. DimensionFit does the raster half of the sums once in its constructor and adds
 * the count half at each call, while PairDimension takes the slope between two rasters directly.
 */
#include "measure/log_log_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "measure/least_squares.h"

namespace measure {

namespace {

struct LogPoint {
  double x = 0, y = 0;
};

std::vector<LogPoint> PointsWithBoxes(std::span<const RasterCount> counts) {
  std::vector<LogPoint> points;
  for (const RasterCount& count : counts)
    if (count.boxes > 0)
      points.push_back({std::log(static_cast<double>(count.raster)), std::log(static_cast<double>(count.boxes))});
  return points;
}

// The sum of squared deviations from the mean, in two passes for accuracy.
template <typename Value>
double CentredSumOfSquares(const std::vector<LogPoint>& points, Value value) {
  double mean = 0;
  for (const LogPoint& p : points) mean += value(p);
  mean /= static_cast<double>(points.size());
  double sum = 0;
  for (const LogPoint& p : points) sum += (value(p) - mean) * (value(p) - mean);
  return sum;
}

bool AllSameY(const std::vector<LogPoint>& points) {
  for (const LogPoint& p : points)
    if (p.y != points.front().y) return false;
  return true;
}

}  // namespace

LogLogFit FitLogLog(std::span<const RasterCount> counts) {
  const std::vector<LogPoint> points = PointsWithBoxes(counts);
  LogLogFit fit;
  fit.points = static_cast<std::int64_t>(points.size());
  FitSums sums;
  for (const LogPoint& p : points) AddPoint(sums, p.x, p.y);
  const std::optional<FittedLine> line = FitLine(sums);
  if (!line) return fit;
  // 0 - b rather than -b, so that a level line gives 0, not -0.
  fit.dimension = 0.0 - line->b;
  fit.intercept = line->a;
  double ssr = 0;
  for (const LogPoint& p : points) ssr = ssr + SquaredResidual(*line, p.x, p.y);
  // Equal values can still show a tiny spread about a rounded mean, so the values themselves are
  // compared rather than testing the divisor for zero.
  if (!AllSameY(points))
    fit.rSquared = 1 - ssr / CentredSumOfSquares(points, [](const LogPoint& p) { return p.y; });
  fit.residualDeviation = ResidualDeviation(ssr, sums.n);
  // A line was found, so the x are not all the same and their spread can serve as divisor.
  if (fit.residualDeviation)
    fit.dimensionError =
        *fit.residualDeviation / std::sqrt(CentredSumOfSquares(points, [](const LogPoint& p) { return p.x; }));
  return fit;
}

double LogOfCount(std::int64_t boxes) { return boxes > 0 ? std::log(static_cast<double>(boxes)) : -HUGE_VAL; }

DimensionFit::DimensionFit(std::span<const int> rasters) {
  for (const int raster : rasters) lnRasters_.push_back(std::log(static_cast<double>(raster)));
  // The counts are not known yet; a y of 0 lets AddPoint fill n, sx, sxx and the record of whether
  // x varies.
  for (const double x : lnRasters_) AddPoint(allRasters_, x, 0);
  allRasters_.sy = allRasters_.sxy = 0;
}

std::optional<double> DimensionFit::Of(std::span<const std::int64_t> boxes) const {
  std::vector<double> logs(boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k) logs[k] = LogOfCount(boxes[k]);
  return OfLogs(logs);
}

std::optional<double> DimensionFit::OfLogs(std::span<const double> lnBoxes) const {
  FitSums sums = allRasters_;
  // The prepared sums include every raster, so they hold only if every count is above 0. One empty
  // count changes n, sx and sxx too, and the sums are then built anew from the remaining points.
  if (std::find(lnBoxes.begin(), lnBoxes.end(), -HUGE_VAL) == lnBoxes.end()) {
    for (std::size_t k = 0; k < lnRasters_.size(); ++k) {
      // These two steps repeat the operand order of AddPoint; another order could round
      // differently and part from FitLogLog in the last digit.
      sums.sy = sums.sy + lnBoxes[k];
      sums.sxy = lnRasters_[k] * lnBoxes[k] + sums.sxy;
    }
  } else {
    sums = {};
    for (std::size_t k = 0; k < lnRasters_.size(); ++k)
      if (lnBoxes[k] != -HUGE_VAL) AddPoint(sums, lnRasters_[k], lnBoxes[k]);
  }
  const std::optional<FittedLine> line = FitLine(sums);
  if (!line) return std::nullopt;
  return 0.0 - line->b;
}

std::optional<double> PairDimension(const RasterCount& larger, const RasterCount& smaller) {
  if (larger.boxes == 0 || smaller.boxes == 0 || larger.raster == smaller.raster) return std::nullopt;
  const double rasterRatio = static_cast<double>(larger.raster) / smaller.raster;
  const double countRatio = static_cast<double>(smaller.boxes) / static_cast<double>(larger.boxes);
  // 10 boxes at raster 8 and 40 at raster 4 give ln 4 / ln 2 = 2.
  return std::log(countRatio) / std::log(rasterRatio);
}

}  // namespace measure
