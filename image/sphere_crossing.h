#pragma once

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
