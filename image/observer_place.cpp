#include "image/observer_place.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kPrimeMeridianAtJ2000 = 84.176;  // degrees, W0 (Archinal et al. 2018)
constexpr double kSiderealRotation = 14.1844;     // degrees a day
constexpr double kSolarRadius = 695700000.0;      // metres, the IAU nominal radius
constexpr double kPoleRa = 286.13, kPoleDec = 63.87;  // the Sun's north pole in the ICRF, degrees
constexpr double kSecondsPerDay = 86400;

double Wrapped360(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360 : degrees;
}

double Centred(double degrees) {
  degrees = Wrapped360(degrees);
  return degrees > 180 ? degrees - 360 : degrees;
}

// The Sun's north pole and the ascending node of its equator on the ICRF equator, unit vectors
// in the ICRF.
struct SolarAxes {
  double pole[3], node[3], across[3];  // across = pole x node
  SolarAxes() {
    const double ra = kPoleRa * kDegree, dec = kPoleDec * kDegree;
    eraS2c(ra, dec, pole);
    eraS2c(ra + std::numbers::pi / 2, 0, node);
    eraPxp(pole, node, across);
  }
};

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

const SolarAxes& Axes() {
  static const SolarAxes axes;
  return axes;
}

// The angle about the Sun's pole from the node to the direction `v` (ICRF axes), in degrees.
double AngleFromNode(const double v[3]) { return std::atan2(Dot(v, Axes().across), Dot(v, Axes().node)) / kDegree; }

// The Earth's heliocentric position in the ICRF, in au. TT stands for TDB: they differ by under
// 2 ms.
void EarthPosition(const ObservationTime& time, double earth[3]) {
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(time.day, time.fraction, heliocentric, barycentric);
  for (int k = 0; k < 3; ++k) earth[k] = heliocentric[0][k];
}

}  // namespace

double CarringtonL0(const ObservationTime& time, double* earthDistance) {
  double earth[3];
  EarthPosition(time, earth);
  const double distance = std::sqrt(Dot(earth, earth)) * ERFA_DAU;
  *earthDistance = distance;
  const double travelDays = (distance - kSolarRadius) / ERFA_CMPS / kSecondsPerDay;
  const double sinceJ2000 = (time.day - ERFA_DJ00) + time.fraction - travelDays;
  return Wrapped360(AngleFromNode(earth) - kPrimeMeridianAtJ2000 - kSiderealRotation * sinceJ2000);
}

double StonyhurstLongitudeOfCarrington(double carrington, std::optional<double> distance, const ObservationTime& time) {
  double earthDistance = 0;
  const double l0 = CarringtonL0(time, &earthDistance);
  const double lagDays = (distance.value_or(earthDistance) - earthDistance) / ERFA_CMPS / kSecondsPerDay;
  return Centred(carrington - l0 - kSiderealRotation * lagDays);
}

StonyhurstDirection StonyhurstOfEcliptic(const double position[3], const ObservationTime& time) {
  double toEcliptic[3][3], ecliptic[3] = {position[0], position[1], position[2]}, icrf[3], earth[3];
  eraEcm06(ERFA_DJ00, 0, toEcliptic);
  eraTrxp(toEcliptic, ecliptic, icrf);
  EarthPosition(time, earth);
  const double sine = Dot(icrf, Axes().pole) / std::sqrt(Dot(icrf, icrf));
  return {Centred(AngleFromNode(icrf) - AngleFromNode(earth)), std::asin(std::clamp(sine, -1.0, 1.0)) / kDegree};
}
