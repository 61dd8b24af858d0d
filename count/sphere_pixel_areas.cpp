#include "count/sphere_pixel_areas.h"

namespace {

// A corner's direction from the Sun's centre.
std::optional<measure::SpherePoint> DirectionOf(const std::optional<HeliocentricPoint>& point) {
  if (!point) return std::nullopt;
  return measure::UnitVector({point->x, point->y, point->z});
}

}  // namespace

SpherePixelAreas::SpherePixelAreas(const SolarCoordinates& coordinates, int width, int height, bool rowsFromBottom)
    : coordinates_(coordinates),
      width_(width),
      height_(height),
      rowsFromBottom_(rowsFromBottom),
      known_(coordinates.HasWorldCoordinates() && coordinates.ObserverDistance().has_value()) {}

SpherePixelAreas::CornerLine& SpherePixelAreas::Line(int line) {
  CornerLine& kept = lines_[line % 3];
  if (kept.points.empty()) {
    kept.points.resize(static_cast<std::size_t>(width_) + 1);
    kept.foundFor.assign(static_cast<std::size_t>(width_) + 1, -1);
  }
  return kept;
}

FitsPixel SpherePixelAreas::CornerPixel(int column, int line) const {
  return {column + 0.5, rowsFromBottom_ ? height_ - line + 0.5 : line + 0.5};
}

const std::optional<measure::SpherePoint>& SpherePixelAreas::Corner(int column, int line) {
  CornerLine& kept = Line(line);
  const std::size_t at = static_cast<std::size_t>(column);
  if (kept.foundFor[at] != line) {
    kept.foundFor[at] = line;
    kept.points[at] = DirectionOf(coordinates_.PixelToSphere(CornerPixel(column, line)));
  }
  return kept.points[at];
}

void SpherePixelAreas::Prepare(int row, std::span<const Span> runs) {
  if (!known_) return;
  for (const int line : {row, row + 1}) {
    CornerLine& kept = Line(line);
    batchColumns_.clear();
    batchPixels_.clear();
    for (const Span& run : runs)
      for (int column = run.first; column <= run.last + 1; ++column) {
        // Marked at once, so that a corner that two runs share enters the batch once.
        if (kept.foundFor[static_cast<std::size_t>(column)] == line) continue;
        kept.foundFor[static_cast<std::size_t>(column)] = line;
        batchColumns_.push_back(column);
        batchPixels_.push_back(CornerPixel(column, line));
      }
    batchPoints_.resize(batchPixels_.size());
    coordinates_.PixelsToSphere(batchPixels_, batchPoints_);
    for (std::size_t k = 0; k < batchColumns_.size(); ++k) {
      kept.points[static_cast<std::size_t>(batchColumns_[k])] = DirectionOf(batchPoints_[k]);
    }
  }
}

std::optional<double> SpherePixelAreas::At(int column, int row) {
  if (!known_) return std::nullopt;
  const std::optional<measure::SpherePoint>& a = Corner(column, row);
  const std::optional<measure::SpherePoint>& b = Corner(column + 1, row);
  const std::optional<measure::SpherePoint>& c = Corner(column + 1, row + 1);
  const std::optional<measure::SpherePoint>& d = Corner(column, row + 1);
  if (!a || !b || !c || !d) return std::nullopt;
  const double radius = coordinates_.SolarRadius();
  return measure::SphericalQuadrilateralExcess(*a, *b, *c, *d) * radius * radius;
}
