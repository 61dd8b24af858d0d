#pragma once

#include <array>
#include <cmath>

// Areas on a sphere centred at the origin, from points on it given in Cartesian coordinates. The
// functions are inline: a frame's every feature pixel takes them.
namespace measure {

using SpherePoint = std::array<double, 3>;

namespace spherical_area_detail {

inline double Dot(const SpherePoint& a, const SpherePoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline SpherePoint Minus(const SpherePoint& a, const SpherePoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

inline SpherePoint Cross(const SpherePoint& a, const SpherePoint& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Below this, atan t = t (1 - t^2 / 3 + t^4 / 5) to the last bit: the first term left out,
// t^7 / 7, is under 2e-19 of t.
inline constexpr double kSeriesArctangent = 1e-3;

// The spherical excess of the triangle of unit vectors a, b, c. A pixel's triangle is far smaller
// than a radian, and its arctangent then the series's few products rather than a call of atan2.
inline double Excess(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c) {
  const double triple = std::fabs(Dot(a, Cross(Minus(b, a), Minus(c, a))));
  const double across = 1 + Dot(a, b) + Dot(b, c) + Dot(c, a);
  if (across > 0) {
    const double t = triple / across;
    if (t < kSeriesArctangent) {
      const double t2 = t * t;
      return 2 * t * (1 - t2 * (1.0 / 3 - t2 / 5));
    }
  }
  return 2 * std::atan2(triple, across);
}

}  // namespace spherical_area_detail

// The direction of a point from the sphere's centre, as a unit vector.
inline SpherePoint UnitVector(const SpherePoint& p) {
  const double scale = 1 / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return {p[0] * scale, p[1] * scale, p[2] * scale};
}

// The solid angle, in steradians, of the spherical quadrilateral with the unit vectors a, b, c, d
// as its corners (in order around it): the sum of its two triangles' spherical excesses. Each
// excess is 2 atan2(|a . (b x c)|, 1 + a.b + b.c + c.a) (Van Oosterom and Strackee), the triple
// product taken from the differences b - a and c - a so that a triangle of a pixel's size keeps
// its digits. Its area on a sphere of radius R is R^2 times it; NaN where a corner is NaN.
inline double SphericalQuadrilateralExcess(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c,
                                           const SpherePoint& d) {
  return spherical_area_detail::Excess(a, b, c) + spherical_area_detail::Excess(a, c, d);
}

}  // namespace measure
