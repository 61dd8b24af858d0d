#pragma once

#include <optional>
#include <span>
#include <vector>

namespace measure {

// A polynomial of some degree in x, held in the scaled variable t = (x - centre) / halfSpan that
// its fit used, so that it is evaluated as stably as it was fitted.
class Polynomial {
 public:
  Polynomial(double centre, double halfSpan, std::vector<double> coefficientsInT);

  // The value at x (Horner's rule in t).
  double operator()(double x) const;
  int Degree() const { return static_cast<int>(coefficients_.size()) - 1; }
  // What the value is computed from, for loops that evaluate it many values at a time.
  double Centre() const { return centre_; }
  double HalfSpan() const { return halfSpan_; }
  const std::vector<double>& CoefficientsInT() const { return coefficients_; }

 private:
  double centre_, halfSpan_;
  std::vector<double> coefficients_;  // of t^0, t^1, ...
};

// The least-squares polynomial of `degree` through the points (x[k], y[k]), as numpy.polyfit
// gives it: x is scaled to t in [-1, 1] over its range and the Vandermonde system is solved by
// Householder QR, never through the normal equations. Empty with fewer distinct x than
// degree + 1, or with a value that is not finite.
std::optional<Polynomial> FitPolynomial(std::span<const double> x, std::span<const double> y, int degree);

}  // namespace measure
