/*
 * Fits a straight line in two passes: points are first gathered into running sums that are solved
 * for intercept and slope, and the caller then sums squared residuals against that line for the
 * deviation.
 */
#include "measure/least_squares.h"

#include <cmath>

void AddPoint(FitSums& sums, double x, double y) {
  if (sums.n == 0) sums.firstX = x;
  else if (x != sums.firstX) sums.xVaries = true;
  sums.sx = sums.sx + x;
  sums.sy = sums.sy + y;
  sums.sxx = x * x + sums.sxx;
  sums.sxy = x * y + sums.sxy;
  ++sums.n;
}

std::optional<FittedLine> FitLine(const FitSums& sums) {
  if (!sums.xVaries) return std::nullopt;
  const double n = static_cast<double>(sums.n);
  const double dn = n * sums.sxx - sums.sx * sums.sx;
  if (dn == 0) return std::nullopt;
  // Points (0, 1) and (1, 3) give sx 1, sy 4, sxx 1, sxy 3 and dn 1, hence a = 1 and b = 2.
  const FittedLine line{(sums.sy * sums.sxx - sums.sx * sums.sxy) / dn, (n * sums.sxy - sums.sy * sums.sx) / dn};
  if (!std::isfinite(line.a) || !std::isfinite(line.b)) return std::nullopt;
  return line;
}

double SquaredResidual(const FittedLine& line, double x, double y) {
  const double residual = y - (line.b * x + line.a);
  return residual * residual;
}

std::optional<double> ResidualDeviation(double ssr, std::int64_t n) {
  if (n <= 2) return std::nullopt;
  return std::sqrt(1 / static_cast<double>(n - 2) * ssr);
}
