#pragma once

#include <array>
#include <cmath>
#include <optional>

// A point in heliocentric Cartesian coordinates, in metres: x towards solar west, y north, z from
// the Sun's centre towards the observer.
struct HeliocentricPoint {
  double x = 0, y = 0, z = 0;
};

// The nearest point of the sphere of radius R on the line of sight of direction u (a unit vector:
// x to solar west, y north, z towards the Sun's centre) from the observer at distance D; empty
// where the line misses the sphere.
inline std::optional<HeliocentricPoint> SphereCrossing(double ux, double uy, double uz, double observer,
                                                        double radius) {
  // The crossing lies at distance D cos(alpha) - sqrt(R^2 - D^2 sin^2(alpha)), alpha the line's
  // angle from the Sun's centre; sin^2 comes from the direction's own parts, not from
  // 1 - cos^2, which would lose the digits.
  const double sin2 = ux * ux + uy * uy;
  const double reach = radius * radius - observer * observer * sin2;
  if (reach < 0 || uz <= 0) return std::nullopt;
  const double distance = observer * uz - std::sqrt(reach);
  return HeliocentricPoint{distance * ux, distance * uy, observer - distance * uz};
}

// The same crossing for a direction d of any length, as the unit vector from the Sun's centre to
// the point: with n2 = |d|^2 and s2 = dx^2 + dy^2 the point is (k dx, k dy, D - k dz),
// k = (D dz - sqrt(R^2 n2 - D^2 s2)) / n2, so that one square root and one division serve where
// normalising d and then the point would take three of each; the point lies on the sphere, and
// divided by R it is a unit vector to rounding. Empty where the line misses the sphere.
inline std::optional<std::array<double, 3>> SphereCrossingDirection(double dx, double dy, double dz,
                                                                   double observer, double radius) {
  const double n2 = dx * dx + dy * dy + dz * dz, s2 = dx * dx + dy * dy;
  const double reach = radius * radius * n2 - observer * observer * s2;
  if (reach < 0 || dz <= 0) return std::nullopt;
  const double k = (observer * dz - std::sqrt(reach)) / n2;
  const double inverse = 1 / radius;
  return std::array<double, 3>{k * dx * inverse, k * dy * inverse, (observer - k * dz) * inverse};
}
