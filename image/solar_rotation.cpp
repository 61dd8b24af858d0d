/*
 * Carries a point on the Sun from one time to another in two parts: the surface turns at a rate
 * set by the latitude, and the frame that longitudes are measured in turns with the Earth. The
 * frame's turn is the angle between the Earth's directions at the two times, taken about the solar
 * pole, and it is subtracted from the surface's turn. Latitude passes through unchanged.
 */
#include "image/solar_rotation.h"

#include <erfa.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Microradians a second in degrees a day.
constexpr double kMicroradianPerSecond = 1e-6 * 86400 / kDegree;

struct Rates {
  double a, b, c;  // degrees a day
};

Rates RatesOf(RotationModel model) {
  switch (model) {
    case RotationModel::Howard:
      // 2.894 microradians a second come to about 14.33 degrees a day at the equator.
      return {2.894 * kMicroradianPerSecond, -0.428 * kMicroradianPerSecond, -0.370 * kMicroradianPerSecond};
    case RotationModel::Snodgrass:
      return {2.851 * kMicroradianPerSecond, -0.343 * kMicroradianPerSecond, -0.474 * kMicroradianPerSecond};
    case RotationModel::Allen:
      return {14.44, -3.0, 0};
  }
  return {0, 0, 0};
}

using Vector = std::array<double, 3>;

double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The Sun's rotation axis in the ICRS.
Vector SolarPole() {
  const double ra = 286.13 * kDegree, dec = 63.87 * kDegree;
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

// The direction of the Stonyhurst frame's zero longitude at a time: the Sun-Earth line projected
// onto the solar equator, not normalised.
Vector StonyhurstZero(const ObservationTime& time, const Vector& pole) {
  double heliocentric[2][3], barycentric[2][3];
  // TT stands in for TDB, from which it differs by under 2 ms.
  eraEpv00(time.day, time.fraction, heliocentric, barycentric);
  // Row 0 holds the position and row 1 the velocity.
  const Vector earth{heliocentric[0][0], heliocentric[0][1], heliocentric[0][2]};
  const double along = Dot(earth, pole);
  return {earth[0] - along * pole[0], earth[1] - along * pole[1], earth[2] - along * pole[2]};
}

double Wrapped(double degrees) {
  // std::remainder can return either end of -180 to 180: 540 yields -180, which becomes 180, while
  // 190 yields -170.
  double wrapped = std::remainder(degrees, 360.0);
  if (wrapped <= -180) wrapped += 360;
  return wrapped;
}

}  // namespace

std::optional<RotationModel> RotationModelNamed(const std::string& name) {
  if (name == "howard") return RotationModel::Howard;
  if (name == "snodgrass") return RotationModel::Snodgrass;
  if (name == "allen") return RotationModel::Allen;
  return std::nullopt;
}

double SiderealRotationDegreesPerDay(RotationModel model, double latitudeDegrees) {
  const Rates rates = RatesOf(model);
  const double sin2 = std::pow(std::sin(latitudeDegrees * kDegree), 2);
  return rates.a + rates.b * sin2 + rates.c * sin2 * sin2;
}

double StonyhurstFrameTurn(const ObservationTime& from, const ObservationTime& to) {
  const Vector pole = SolarPole();
  const Vector before = StonyhurstZero(from, pole), after = StonyhurstZero(to, pole);
  // Both arguments carry the same product of lengths, so atan2 needs no unit vectors, and the
  // cross product along the pole gives the sign. The result stays within half a turn; whole turns
  // lost over a longer interval do not matter once CarryByRotation wraps the longitude.
  return std::atan2(Dot(Cross(before, after), pole), Dot(before, after)) / kDegree;
}

StonyhurstPoint CarryByRotation(const StonyhurstPoint& point, const ObservationTime& from, const ObservationTime& to,
                                RotationModel model) {
  const double turned = SiderealRotationDegreesPerDay(model, point.latitude) * DaysBetween(from, to);
  // With Allen's rate, a day at the equator adds 14.44 degrees less the frame's roughly 0.99, so
  // about 13.45.
  return {Wrapped(point.longitude + turned - StonyhurstFrameTurn(from, to)), point.latitude};
}
