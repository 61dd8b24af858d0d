/*
 * Asks the coordinates for the two positions independently, so a pixel can carry its
 * helioprojective pair while the heliographic pair and mu stay empty.
 */
#include "count/solar_place.h"

SolarPlace PlaceOf(const SolarCoordinates& coordinates, const FitsPixel& position) {
  SolarPlace place;
  if (const std::optional<Helioprojective> seen = coordinates.PixelToHelioprojective(position)) {
    place.hpcX = seen->x;
    place.hpcY = seen->y;
  }
  if (const std::optional<Heliographic> point = coordinates.PixelToHeliographic(position)) {
    place.hgsLon = point->longitude;
    place.hgsLat = point->latitude;
    place.mu = point->mu;
  }
  return place;
}
