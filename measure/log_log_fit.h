#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "measure/least_squares.h"

namespace measure {

// The number of occupied boxes found with one raster.
struct RasterCount {
  int raster = 0;
  std::int64_t boxes = 0;
};

// The least-squares line ln N = a + b ln R over the rasters whose count is above 0, taken in
// the order given, with the graph's arithmetic (measure/least_squares.h). Each figure is empty
// where it is not defined.
struct LogLogFit {
  // The rasters that entered the fit (those with N > 0).
  std::int64_t points = 0;
  // D = -b; empty without two distinct rasters.
  std::optional<double> dimension;
  std::optional<double> intercept;
  // The standard error of the slope, s / sqrt(sum (ln R - mean ln R)^2); only for points > 2.
  std::optional<double> dimensionError;
  // 1 - SSR / sum (ln N - mean ln N)^2; empty when every ln N is the same.
  std::optional<double> rSquared;
  // The residual standard deviation sqrt(SSR / (points - 2)); only for points > 2.
  std::optional<double> residualDeviation;
};

LogLogFit FitLogLog(std::span<const RasterCount> counts);

// ln N for a count of N boxes, -infinity for none.
double LogOfCount(std::int64_t boxes);

// FitLogLog's dimension alone, for many sets of counts over the same rasters, such as one set at
// every grid origin: the logarithms of the rasters are taken once, and the figures other than
// the dimension are not computed.
class DimensionFit {
 public:
  explicit DimensionFit(std::span<const int> rasters);
  // FitLogLog(counts).dimension, to the last digit, for boxes[k] boxes at rasters[k].
  std::optional<double> Of(std::span<const std::int64_t> boxes) const;
  // The same from the logarithms of the counts, -infinity standing for a count of 0, for a
  // caller that has taken each count's logarithm once for many fits.
  std::optional<double> OfLogs(std::span<const double> lnBoxes) const;

 private:
  std::vector<double> lnRasters_;
  // The sums of the x alone when every raster has boxes, taken in the same order as AddPoint
  // takes them, so that only the sums of y remain for each fit.
  FitSums allRasters_;
};

// The dimension of one pair of rasters as the V command computes it,
// ln(N2 / N1) / ln(R1 / R2) with each quotient formed first; empty when a count is 0 or the
// rasters are equal.
std::optional<double> PairDimension(const RasterCount& larger, const RasterCount& smaller);

}  // namespace measure
