#include "count/sphere_pixel_areas.h"

SpherePixelAreas::SpherePixelAreas(const SolarCoordinates& coordinates, int width, int height, bool rowsFromBottom)
    : coordinates_(coordinates),
      width_(width),
      height_(height),
      rowsFromBottom_(rowsFromBottom),
      known_(coordinates.HasWorldCoordinates() && coordinates.ObserverDistance().has_value()) {}

const std::optional<measure::SpherePoint>& SpherePixelAreas::Corner(int column, int line) {
  CornerLine& kept = lines_[line % 3];
  if (kept.index != line) {
    kept.index = line;
    kept.points.assign(static_cast<std::size_t>(width_) + 1, std::nullopt);
    kept.found.assign(static_cast<std::size_t>(width_) + 1, false);
  }
  const std::size_t at = static_cast<std::size_t>(column);
  if (!kept.found[at]) {
    kept.found[at] = true;
    // Corner (column, line) lies half a pixel before the centre of the pixel (column, line), in
    // the source's numbering from 1 at the first pixel's centre.
    const FitsPixel corner{column + 0.5, rowsFromBottom_ ? height_ - line + 0.5 : line + 0.5};
    if (const std::optional<HeliocentricPoint> point = coordinates_.PixelToSphere(corner))
      kept.points[at] = measure::SpherePoint{point->x, point->y, point->z};
  }
  return kept.points[at];
}

std::optional<double> SpherePixelAreas::At(int column, int row) {
  if (!known_) return std::nullopt;
  const std::optional<measure::SpherePoint>& a = Corner(column, row);
  const std::optional<measure::SpherePoint>& b = Corner(column + 1, row);
  const std::optional<measure::SpherePoint>& c = Corner(column + 1, row + 1);
  const std::optional<measure::SpherePoint>& d = Corner(column, row + 1);
  if (!a || !b || !c || !d) return std::nullopt;
  return measure::SphericalQuadrilateralArea(*a, *b, *c, *d, coordinates_.SolarRadius());
}
