/*
 * Takes the means in one pass, the centred sums in a second and the residuals in a third,
 * returning early with the figures still empty when no slope can be had.
 */
#include "measure/slope_fit.h"

#include <cassert>
#include <cmath>

namespace measure {

SlopeFit FitSlope(std::span<const double> x, std::span<const double> y) {
  assert(x.size() == y.size());
  SlopeFit fit;
  const std::size_t n = x.size();
  if (n < 2) return fit;
  double meanX = 0, meanY = 0;
  for (std::size_t k = 0; k < n; ++k) {
    meanX += x[k];
    meanY += y[k];
  }
  meanX /= static_cast<double>(n);
  meanY /= static_cast<double>(n);
  double sxx = 0, sxy = 0, syy = 0;
  for (std::size_t k = 0; k < n; ++k) {
    sxx += (x[k] - meanX) * (x[k] - meanX);
    sxy += (x[k] - meanX) * (y[k] - meanY);
    syy += (y[k] - meanY) * (y[k] - meanY);
  }
  // The negated test turns away a NaN sum too, as from an infinite x.
  if (!(sxx > 0)) return fit;
  const double slope = sxy / sxx;
  if (!std::isfinite(slope)) return fit;
  fit.slope = slope;
  double ssr = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double residual = (y[k] - meanY) - slope * (x[k] - meanX);
    ssr += residual * residual;
  }
  if (syy > 0) fit.rSquared = 1 - ssr / syy;
  // Two points would divide by n - 2 = 0.
  if (n > 2) fit.slopeError = std::sqrt(ssr / static_cast<double>(n - 2) / sxx);
  return fit;
}

}  // namespace measure
