#pragma once

#include <optional>

#include "image/solar_coordinates.h"

// Where a pixel position of a solar image lies: helioprojective arcsec, heliographic Stonyhurst
// degrees, and mu there; each empty where the header does not give it (no world coordinates, no
// DSUN_OBS, or a position off the disk).
struct SolarPlace {
  std::optional<double> hpcX, hpcY, hgsLon, hgsLat, mu;
};

SolarPlace PlaceOf(const SolarCoordinates& coordinates, const FitsPixel& position);
