#pragma once

#include <array>

// Areas on a sphere centred at the origin, from points on it given in Cartesian coordinates.
namespace measure {

using SpherePoint = std::array<double, 3>;

// The direction of a point from the sphere's centre, as a unit vector.
SpherePoint UnitVector(const SpherePoint& point);

// The solid angle, in steradians, of the spherical quadrilateral with the unit vectors a, b, c, d
// as its corners (in order around it): the sum of its two triangles' spherical excesses. Each
// excess is 2 atan2(|a . (b x c)|, 1 + a.b + b.c + c.a) (Van Oosterom and Strackee), the triple
// product taken from the differences b - a and c - a so that a triangle of a pixel's size keeps
// its digits. Its area on a sphere of radius R is R^2 times it.
double SphericalQuadrilateralExcess(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c,
                                    const SpherePoint& d);

}  // namespace measure
