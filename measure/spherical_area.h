#pragma once

#include <array>

// Areas on a sphere centred at the origin, from points on it given in Cartesian coordinates.
namespace measure {

using SpherePoint = std::array<double, 3>;

// The area of the spherical quadrilateral with corners a, b, c, d (in order around it) on the
// sphere of the given radius: the sum of its two triangles' spherical excesses times radius^2.
// Each excess is 2 atan2(|a . (b x c)|, 1 + a.b + b.c + c.a) over the unit vectors (Van
// Oosterom and Strackee), the triple product taken from the differences b - a and c - a so that
// a triangle of a pixel's size keeps its digits.
double SphericalQuadrilateralArea(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c,
                                  const SpherePoint& d, double radius);

}  // namespace measure
