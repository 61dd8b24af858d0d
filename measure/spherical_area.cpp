/*
 * Splits a four-cornered patch of the unit sphere along its diagonal from a to c and adds the
 * solid angles of the two triangles.
 */
#include "measure/spherical_area.h"

#include <cmath>

namespace measure {

namespace {

double Dot(const SpherePoint& a, const SpherePoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

SpherePoint Minus(const SpherePoint& a, const SpherePoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

SpherePoint Cross(const SpherePoint& a, const SpherePoint& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The spherical excess of the triangle of unit vectors a, b, c.
double Excess(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c) {
  const double triple = std::fabs(Dot(a, Cross(Minus(b, a), Minus(c, a))));
  // The three axis vectors give triple = 1 and a sum of 1, so 2 atan2(1, 1) = pi / 2, an eighth of
  // the sphere. atan2 also takes a sum of 0 or less, where the excess is pi or more.
  return 2 * std::atan2(triple, 1 + Dot(a, b) + Dot(b, c) + Dot(c, a));
}

}  // namespace

SpherePoint UnitVector(const SpherePoint& p) {
  const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return {p[0] / length, p[1] / length, p[2] / length};
}

double SphericalQuadrilateralExcess(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c,
                                    const SpherePoint& d) {
  return Excess(a, b, c) + Excess(a, c, d);
}

}  // namespace measure
