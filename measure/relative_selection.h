#pragma once

#include <array>
#include <cstdint>

#include "measure/polynomial_fit.h"

namespace measure {

// The test that selects a pixel of the disk by its intensity relative to the quiet Sun, set up
// once for a mask: a pixel at squared distance d2 from the disk's centre has
// mu = sqrt(1 - d2 / radius^2); it is selected when d2 < radius^2, mu >= minimumMu,
// I_QS(mu) > 0 and low I_QS(mu) <= I <= high I_QS(mu) (open sides as infinities). Divisions
// are multiplications by reciprocals taken once: they are the slow part of the test.
struct RelativeSelection {
  double centreColumn = 0, radiusSquared = 0, inverseRadiusSquared = 0;
  double minimumMu = 0, low = 0, high = 0;
  // I_QS as its polynomial in t = (mu - polynomialCentre) inverseHalfSpan, coefficients of
  // t^0 .. t^(terms - 1); the rest are 0.
  double polynomialCentre = 0, inverseHalfSpan = 1;
  static constexpr int kMaximumTerms = 8;
  std::array<double, kMaximumTerms> coefficients{};
  int terms = 0;

  RelativeSelection(double centreColumn, double radius, double minimumMu, double low, double high,
                    const Polynomial& quietSun);
};

// The bits of `count` (1..64) pixels of a row, bit b for the pixel in column first + b, whose
// physical values are values[0 .. count - 1]; dy2 is the row's squared distance from the
// centre. The same arithmetic in the same order, whichever instructions run it.
std::uint64_t SelectRelative(const RelativeSelection& selection, const double* values, int first, int count,
                             double dy2);

}  // namespace measure
