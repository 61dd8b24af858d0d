#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The perimeter-area dimension of a population of features: a feature's perimeter P grows as
// A^(D/2) with its area A, so D is twice the slope of ln P against ln A fitted over the features.
namespace measure {

struct FeatureSize {
  std::int64_t area = 0;       // pixels
  std::int64_t perimeter = 0;  // pixel edges
};

struct PerimeterAreaFit {
  // The features that entered the fit: those of at least the smallest area.
  std::int64_t points = 0;
  // D = 2 b of the least-squares line ln P = a + b ln A; empty without two distinct areas.
  std::optional<double> dimension;
  // 2 s / sqrt(sum (ln A - mean ln A)^2), s = sqrt(SSR / (points - 2)); only for points > 2.
  std::optional<double> dimensionError;
  // 1 - SSR / sum (ln P - mean ln P)^2; empty when every ln P is the same.
  std::optional<double> rSquared;
};

// The fit over the features of at least `smallestArea` pixels, about the means of ln A and ln P
// (so that thousands of features lose no digits to the sums).
PerimeterAreaFit FitPerimeterArea(std::span<const FeatureSize> features, std::int64_t smallestArea);

}  // namespace measure
