#pragma once

#include <optional>
#include <string>

#include "image/observation_time.h"

// The Sun's differential rotation, and where a point of its surface lies later or earlier, in
// heliographic Stonyhurst coordinates (the frame whose zero longitude faces the Earth).

// The sidereal rotation rates A + B sin^2(latitude) + C sin^4(latitude), as sunpy names and
// tabulates them: Howard et al. (1990), Snodgrass (1983), Allen's Astrophysical
// Quantities.
enum class RotationModel { Howard, Snodgrass, Allen };

// "howard", "snodgrass" or "allen".
std::optional<RotationModel> RotationModelNamed(const std::string& name);

// The sidereal rate in degrees per day at a heliographic latitude in degrees.
double SiderealRotationDegreesPerDay(RotationModel model, double latitudeDegrees);

// A point on the solar surface: heliographic Stonyhurst longitude and latitude in degrees.
struct StonyhurstPoint {
  double longitude = 0, latitude = 0;
};

// The angle in degrees by which the Stonyhurst frame itself turns about the Sun's axis from
// `from` to `to`: the Earth's heliocentric motion projected onto the solar equator (about
// 0.9856 degrees a day), the Earth's place from ERFA's ephemeris (epv00, as astropy takes it)
// and the solar pole that of the IAU (right ascension 286.13, declination 63.87 degrees).
double StonyhurstFrameTurn(const ObservationTime& from, const ObservationTime& to);

// Where the point seen at `from` lies at `to`: carried by the sidereal rotation of its latitude
// over the interval, then given in the Stonyhurst frame of `to`, so that the Earth's motion in
// between is taken into account (as sunpy's solar_rotate_coordinate does). Longitude in
// (-180, 180].
StonyhurstPoint CarryByRotation(const StonyhurstPoint& point, const ObservationTime& from, const ObservationTime& to,
                                RotationModel model);
