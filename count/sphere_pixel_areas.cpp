/*
 * Turns the directions of pixel corners into areas on the sphere. Cover sizes the buffers and has
 * to come first; RowAreas then takes the corner lines above and below a row from Line and scales
 * each quadrilateral's excess by the squared radius. Line works out just the corners its slot
 * lacks, one by one for a gnomonic projection, otherwise as one batch. The span that RowAreas
 * returns views a member, so the next call of RowAreas or Cover changes what it shows.
 */
#include "count/sphere_pixel_areas.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// A corner's direction from the Sun's centre, NaN where its line of sight misses the sphere.
measure::SpherePoint DirectionOf(const std::optional<HeliocentricPoint>& point) {
  if (!point) return {kMissing, kMissing, kMissing};
  return measure::UnitVector({point->x, point->y, point->z});
}

}  // namespace

// The coordinates are held by reference and must outlive this object.
SpherePixelAreas::SpherePixelAreas(const SolarCoordinates& coordinates, int height, bool rowsFromBottom)
    : coordinates_(coordinates),
      height_(height),
      rowsFromBottom_(rowsFromBottom),
      known_(coordinates.HasWorldCoordinates() && coordinates.ObserverDistance().has_value()) {}

void SpherePixelAreas::Cover(int first, int last) {
  first_ = first;
  const std::size_t columns = static_cast<std::size_t>(last - first + 1);
  for (CornerLine& line : lines_) {
    line.points.resize(columns + 1);
    // No line is numbered -1, so this marks every corner as not yet found; old marks would belong
    // to other columns.
    line.foundFor.assign(columns + 1, -1);
  }
  areas_.assign(columns, kMissing);
}

FitsPixel SpherePixelAreas::CornerPixel(int column, int line) const {
  return {column + 0.5, rowsFromBottom_ ? height_ - line + 0.5 : line + 0.5};
}

const SpherePixelAreas::CornerLine& SpherePixelAreas::Line(int line, std::span<const Span> runs) {
  // Lines L and L + 1 fall in different slots, so both references in RowAreas stay valid together.
  CornerLine& kept = lines_[line % 3];
  batchColumns_.clear();
  for (const Span& run : runs)
    for (int column = run.first; column <= run.last + 1; ++column) {
      // Marked at once, so that a corner that two runs share is found once.
      const std::size_t c = static_cast<std::size_t>(column - first_);
      if (kept.foundFor[c] == line) continue;
      kept.foundFor[c] = line;
      batchColumns_.push_back(column);
    }
  if (const GnomonicProjection* gnomonic = coordinates_.Gnomonic()) {
    // Corner by corner: the projection is a few products, with nothing to set up.
    const double y = CornerPixel(0, line).y, observer = *coordinates_.ObserverDistance();
    const double radius = coordinates_.SolarRadius();
    for (const int column : batchColumns_) {
      // RowAreas gets here only when known_ is set, which guarantees the observer distance read
      // above.
      const std::array<double, 3> d = gnomonic->Ray(CornerPixel(column, line).x, y);
      kept.points[static_cast<std::size_t>(column - first_)] =
          SphereCrossingDirection(d[0], d[1], d[2], observer, radius).value_or(measure::SpherePoint{kMissing, kMissing, kMissing});
    }
    return kept;
  }
  batchPixels_.clear();
  for (const int column : batchColumns_) batchPixels_.push_back(CornerPixel(column, line));
  batchPoints_.resize(batchPixels_.size());
  coordinates_.PixelsToSphere(batchPixels_, batchPoints_);
  for (std::size_t k = 0; k < batchColumns_.size(); ++k)
    kept.points[static_cast<std::size_t>(batchColumns_[k] - first_)] = DirectionOf(batchPoints_[k]);
  return kept;
}

std::span<const double> SpherePixelAreas::RowAreas(int row, std::span<const Span> runs) {
  // Cover filled the areas with NaN and nothing has overwritten them, so the row reads as unknown.
  if (!known_) return areas_;
  const CornerLine& top = Line(row, runs);
  const CornerLine& bottom = Line(row + 1, runs);
  const double radius = coordinates_.SolarRadius();
  const double squareRadius = radius * radius;
  for (const Span& run : runs)
    for (int column = run.first; column <= run.last; ++column) {
      const std::size_t c = static_cast<std::size_t>(column - first_);
      // A missing corner makes the excess NaN.
      areas_[c] = measure::SphericalQuadrilateralExcess(top.points[c], top.points[c + 1], bottom.points[c + 1],
                                                         bottom.points[c]) *
                  squareRadius;
    }
  return areas_;
}
