#pragma once

#include <cstdint>
#include <optional>

// The least-squares line y = a + b x over the (ln R, ln N) points of a result file. The
// arithmetic keeps the order in which the graph has always computed it, so that the printed
// figures match those of earlier runs to the last digit.

// The running sums of the first pass, taken in file order.
struct FitSums {
  std::int64_t n = 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  // False while every point seen has had the same x.
  bool xVaries = false;
  double firstX = 0;
};

// Adds one point to the sums.
void AddPoint(FitSums& sums, double x, double y);

struct FittedLine {
  double a = 0;  // intercept
  double b = 0;  // slope
};

// The line fitted to the sums, from the denominator Dn = n Sxx - Sx Sx. Empty when no line can
// be fitted: fewer than two distinct x (Dn is zero in exact arithmetic, whatever rounding makes
// of it), a zero Dn, or an intercept or slope that is not a finite number.
std::optional<FittedLine> FitLine(const FitSums& sums);

// The square of the point's residual, (y - (b x + a))^2, for the second pass.
double SquaredResidual(const FittedLine& line, double x, double y);

// The residual standard deviation s = sqrt(SSR / (n - 2)); empty for n <= 2, where it is not
// defined.
std::optional<double> ResidualDeviation(double ssr, std::int64_t n);
