#pragma once

#include <optional>
#include <span>

namespace measure {

// The least-squares line y = a + b x through points with x not all equal, in centred sums:
// the slope b, its standard error s / sqrt(sum (x - mean x)^2) with s = sqrt(SSR / (n - 2)), and
// R^2 = 1 - SSR / sum (y - mean y)^2. Each figure is empty where it is not defined: everything
// without two distinct x, the error for n <= 2, R^2 when every y is the same.
struct SlopeFit {
  std::optional<double> slope, slopeError, rSquared;
};

// The fit of the points (x[k], y[k]); x and y of one length.
SlopeFit FitSlope(std::span<const double> x, std::span<const double> y);

}  // namespace measure
