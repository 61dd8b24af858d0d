/*
 * Fits a line to the logarithms of area and perimeter in separate passes for the means, the
 * centred sums and the residuals, returning early with the unset figures empty.
 */
#include "measure/perimeter_area_fit.h"

#include <cmath>
#include <vector>

namespace measure {

PerimeterAreaFit FitPerimeterArea(std::span<const FeatureSize> features, std::int64_t smallestArea) {
  std::vector<double> x, y;
  for (const FeatureSize& feature : features) {
    // Zero sizes are dropped whatever the smallest area is, since their logarithm is not finite.
    if (feature.area < smallestArea || feature.area <= 0 || feature.perimeter <= 0) continue;
    x.push_back(std::log(static_cast<double>(feature.area)));
    y.push_back(std::log(static_cast<double>(feature.perimeter)));
  }
  PerimeterAreaFit fit;
  fit.points = static_cast<std::int64_t>(x.size());
  if (x.size() < 2) return fit;
  const double n = static_cast<double>(x.size());
  double meanX = 0, meanY = 0;
  for (std::size_t k = 0; k < x.size(); ++k) meanX += x[k], meanY += y[k];
  meanX /= n, meanY /= n;
  double sxx = 0, sxy = 0, syy = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double dx = x[k] - meanX, dy = y[k] - meanY;
    sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
  }
  // Equal areas leave the slope undefined; the negated test also stops a NaN.
  if (!(sxx > 0)) return fit;
  const double slope = sxy / sxx;
  double ssr = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double residual = (y[k] - meanY) - slope * (x[k] - meanX);
    ssr += residual * residual;
  }
  // Squares of areas 4 and 16 have perimeters 8 and 16: slope ln 2 / ln 4 = 0.5, so the dimension
  // is 1.
  fit.dimension = 2 * slope;
  if (syy > 0) fit.rSquared = 1 - ssr / syy;
  if (x.size() > 2) fit.dimensionError = 2 * std::sqrt(ssr / (n - 2)) / std::sqrt(sxx);
  return fit;
}

}  // namespace measure
