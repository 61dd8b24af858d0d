#pragma once

#include <optional>

#include "image/observation_time.h"

// The observer's heliographic Stonyhurst place where a header gives it in other coordinates: its
// Carrington longitude (CRLN_OBS), or its heliocentric ecliptic position (HAEX_OBS, HAEY_OBS,
// HAEZ_OBS of the SDO frames), as sunpy turns those into Stonyhurst coordinates.

// L0: the Carrington longitude of the centre of the Sun's disk seen from the Earth's centre, in
// degrees 0..360, as sunpy.coordinates.sun.L0 derives it: the IAU prime meridian (W0 = 84.176
// degrees at J2000 from the node of the Sun's equator on the ICRF equator, turning at 14.1844
// degrees a day) taken at the time light left the point of the Sun's surface nearest the Earth,
// and the Earth's heliocentric position (ERFA's epv00) projected onto the Sun's equator (pole at
// RA 286.13, Dec 63.87 degrees). Sets `earthDistance` to the Earth's distance from the Sun in
// metres.
double CarringtonL0(const ObservationTime& time, double* earthDistance);

// The Stonyhurst longitude in degrees (-180, 180] of an observer at Carrington longitude
// `carrington` (degrees) and `distance` metres from the Sun (nothing: the Earth's): the
// Carrington longitude less L0 and the rotation during the difference of the light's travel
// from the Sun to the observer and to the Earth.
double StonyhurstLongitudeOfCarrington(double carrington, std::optional<double> distance, const ObservationTime& time);

// The Stonyhurst longitude and latitude in degrees of the direction of a heliocentric position
// given in the mean ecliptic and equinox of J2000 (HAEX/HAEY/HAEZ_OBS, metres): turned into the
// ICRF by ERFA's ecm06, then measured about the Sun's pole from the Earth's direction (longitude)
// and from the Sun's equator (latitude).
struct StonyhurstDirection {
  double longitude = 0, latitude = 0;
};
StonyhurstDirection StonyhurstOfEcliptic(const double position[3], const ObservationTime& time);
