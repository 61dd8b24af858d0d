#include "measure/polynomial_fit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace measure {

Polynomial::Polynomial(double centre, double halfSpan, std::vector<double> coefficientsInT)
    : centre_(centre), halfSpan_(halfSpan), coefficients_(std::move(coefficientsInT)) {
  assert(halfSpan_ > 0 && !coefficients_.empty());
}

double Polynomial::operator()(double x) const {
  const double t = (x - centre_) / halfSpan_;
  double value = 0;
  for (auto c = coefficients_.rbegin(); c != coefficients_.rend(); ++c) value = value * t + *c;
  return value;
}

std::optional<Polynomial> FitPolynomial(std::span<const double> x, std::span<const double> y, int degree) {
  assert(x.size() == y.size() && degree >= 0);
  const std::size_t rows = x.size(), columns = static_cast<std::size_t>(degree) + 1;
  std::vector<double> distinct(x.begin(), x.end());
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  if (distinct.size() < columns) return std::nullopt;
  if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }) ||
      !std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); }))
    return std::nullopt;

  const double centre = (distinct.front() + distinct.back()) / 2;
  const double halfSpan = distinct.size() > 1 ? (distinct.back() - distinct.front()) / 2 : 1;

  // The Vandermonde matrix in t, column by column, and the right-hand side.
  std::vector<std::vector<double>> a(columns, std::vector<double>(rows));
  for (std::size_t i = 0; i < rows; ++i) {
    const double t = (x[i] - centre) / halfSpan;
    double power = 1;
    for (std::size_t j = 0; j < columns; ++j, power *= t) a[j][i] = power;
  }
  std::vector<double> b(y.begin(), y.end());

  // Householder QR: column j is reflected onto its diagonal, and the reflection is applied to
  // the columns after it and to b.
  std::vector<double> diagonal(columns);
  for (std::size_t j = 0; j < columns; ++j) {
    std::vector<double>& v = a[j];
    double norm = 0;
    for (std::size_t i = j; i < rows; ++i) norm = std::hypot(norm, v[i]);
    if (norm == 0) return std::nullopt;
    const double alpha = v[j] > 0 ? -norm : norm;
    v[j] -= alpha;  // v is now the Householder vector (in rows j..)
    double vv = 0;
    for (std::size_t i = j; i < rows; ++i) vv += v[i] * v[i];
    const auto reflect = [&](std::vector<double>& target) {
      double dot = 0;
      for (std::size_t i = j; i < rows; ++i) dot += v[i] * target[i];
      const double factor = 2 * dot / vv;
      for (std::size_t i = j; i < rows; ++i) target[i] -= factor * v[i];
    };
    for (std::size_t k = j + 1; k < columns; ++k) reflect(a[k]);
    reflect(b);
    diagonal[j] = alpha;
  }

  // Back substitution through R (its diagonal kept apart, its upper part in the later columns).
  std::vector<double> coefficients(columns);
  for (std::size_t j = columns; j-- > 0;) {
    double sum = b[j];
    for (std::size_t k = j + 1; k < columns; ++k) sum -= a[k][j] * coefficients[k];
    coefficients[j] = sum / diagonal[j];
    if (!std::isfinite(coefficients[j])) return std::nullopt;
  }
  return Polynomial(centre, halfSpan, std::move(coefficients));
}

}  // namespace measure
