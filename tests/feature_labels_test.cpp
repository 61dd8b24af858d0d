#include "measure/feature_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "measure/perimeter_area_fit.h"
#include "measure/spherical_area.h"

namespace {

using measure::Connectivity;
using measure::FeatureLabels;
using measure::FeatureShape;
using measure::Region;
using measure::ScanOrder;
using measure::WindowMask;

// A selection as rows of booleans, row 0 at the top.
struct Selection {
  int width = 0, height = 0;
  std::vector<std::uint8_t> selected;
  bool At(int column, int row) const {
    return column >= 0 && row >= 0 && column < width && row < height &&
           selected[static_cast<std::size_t>(row) * width + column] != 0;
  }
  WindowMask Mask() const { return WindowMask::Build({selected.data(), width, height, width}, {1, 1}); }
};

Selection FromText(const std::vector<std::string>& rows) {
  Selection s{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& row : rows)
    for (const char c : row) s.selected.push_back(c == '#' ? 1 : 0);
  return s;
}

Selection Random(int width, int height, double density, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution on(density);
  Selection s{width, height, {}};
  for (int k = 0; k < width * height; ++k) s.selected.push_back(on(random) ? 1 : 0);
  return s;
}

// The features read literally from their definition: a flood fill from each selected pixel not yet
// taken, in the scan order, over the neighbours the connectivity names; the perimeter as the
// feature's pixel sides whose neighbour is not selected or lies beyond the region, and the outline
// as its pixels with such a side.
FeatureLabels LiteralFeatures(const Selection& s, const Region& region, Connectivity connectivity, ScanOrder order) {
  const auto inside = [&](int column, int row) {
    return column >= region.x1 - 1 && column <= region.x2 - 1 && row >= region.y1 - 1 && row <= region.y2 - 1 &&
           s.At(column, row);
  };
  std::vector<int> label(s.selected.size(), -1);
  FeatureLabels labels;
  for (int k = 0; k < s.height; ++k) {
    const int row = order == ScanOrder::TopDown ? k : s.height - 1 - k;
    for (int column = 0; column < s.width; ++column) {
      if (!inside(column, row) || label[static_cast<std::size_t>(row) * s.width + column] >= 0) continue;
      const int feature = static_cast<int>(labels.features.size());
      FeatureShape shape{0, column, row, column, row, 0, 0, 0, 0};
      std::deque<std::pair<int, int>> open{{column, row}};
      label[static_cast<std::size_t>(row) * s.width + column] = feature;
      while (!open.empty()) {
        const auto [c, r] = open.front();
        open.pop_front();
        ++shape.area;
        shape.column1 = std::min(shape.column1, c), shape.column2 = std::max(shape.column2, c);
        shape.row1 = std::min(shape.row1, r), shape.row2 = std::max(shape.row2, r);
        shape.sumColumns += c, shape.sumRows += r;
        int openSides = 0;
        for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (!inside(c + dc, r + dr)) ++openSides;
        shape.perimeter += openSides;
        if (openSides > 0) ++shape.boundary;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            if ((dr == 0 && dc == 0) || (connectivity == Connectivity::Four && dr != 0 && dc != 0)) continue;
            if (!inside(c + dc, r + dr)) continue;
            int& l = label[static_cast<std::size_t>(r + dr) * s.width + c + dc];
            if (l >= 0) continue;
            l = feature;
            open.push_back({c + dc, r + dr});
          }
      }
      labels.features.push_back(shape);
    }
  }
  return labels;
}

void ExpectSameShapes(const std::vector<FeatureShape>& ours, const std::vector<FeatureShape>& literal) {
  ASSERT_EQ(ours.size(), literal.size());
  for (std::size_t k = 0; k < ours.size(); ++k) {
    SCOPED_TRACE("feature " + std::to_string(k + 1));
    const FeatureShape &a = ours[k], &b = literal[k];
    EXPECT_EQ(a.area, b.area);
    EXPECT_EQ(a.column1, b.column1);
    EXPECT_EQ(a.row1, b.row1);
    EXPECT_EQ(a.column2, b.column2);
    EXPECT_EQ(a.row2, b.row2);
    EXPECT_EQ(a.sumColumns, b.sumColumns);
    EXPECT_EQ(a.sumRows, b.sumRows);
    EXPECT_EQ(a.perimeter, b.perimeter);
    EXPECT_EQ(a.boundary, b.boundary);
  }
}

TEST(FeatureLabels, DiagonalPixelsJoinUnderEightNeighboursOnly) {
  const Selection s = FromText({
      "#...",
      ".#..",
      "...#",
  });
  const Region whole{1, 1, 4, 3};
  EXPECT_EQ(measure::LabelFeatures(s.Mask(), whole, Connectivity::Eight, ScanOrder::TopDown)->features.size(), 2u);
  EXPECT_EQ(measure::LabelFeatures(s.Mask(), whole, Connectivity::Four, ScanOrder::TopDown)->features.size(), 3u);
}

TEST(FeatureLabels, ASelectionOfMoreFeaturesThanTheMostIsRefused) {
  // Six pixels, no two of which share a side; three of them touch the middle one at its corners.
  const Selection s = FromText({
      "#.#.#",
      ".#...",
      "#...#",
  });
  const Region whole{1, 1, 5, 3};
  EXPECT_EQ(measure::LabelFeatures(s.Mask(), whole, Connectivity::Four, ScanOrder::TopDown, 6)->features.size(), 6u);
  const Outcome<FeatureLabels> refused = measure::LabelFeatures(s.Mask(), whole, Connectivity::Four, ScanOrder::TopDown, 5);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.reason().find("more than 5 features"), std::string::npos) << refused.reason();
  // Joined at their corners they are three, within the same bound.
  EXPECT_EQ(measure::LabelFeatures(s.Mask(), whole, Connectivity::Eight, ScanOrder::TopDown, 5)->features.size(), 3u);
}

TEST(FeatureLabels, ARingIsOneFeatureWhoseHoleEdgesCountInItsPerimeter) {
  const Selection s = FromText({
      "###",
      "#.#",
      "###",
  });
  const FeatureLabels labels = *measure::LabelFeatures(s.Mask(), {1, 1, 3, 3}, Connectivity::Four, ScanOrder::TopDown);
  ASSERT_EQ(labels.features.size(), 1u);
  EXPECT_EQ(labels.features[0].area, 8);
  EXPECT_EQ(labels.features[0].perimeter, 12 + 4);
  EXPECT_EQ(labels.features[0].boundary, 8);
}

TEST(FeatureLabels, AUShapeJoinedOnlyAtItsFootIsOneFeatureNumberedByItsFirstPixel) {
  // The two arms meet only in the last row: they are labelled apart at first and joined later.
  const Selection s = FromText({
      "..#.#",
      "#.#.#",
      "#.###",
  });
  const FeatureLabels labels = *measure::LabelFeatures(s.Mask(), {1, 1, 5, 3}, Connectivity::Four, ScanOrder::TopDown);
  ASSERT_EQ(labels.features.size(), 2u);
  EXPECT_EQ(labels.features[0].column1, 2);  // the U, whose first pixel is at column 2 of row 0
  EXPECT_EQ(labels.features[0].area, 7);
  EXPECT_EQ(labels.features[1].column1, 0);
  // Scanned from the bottom, the left bar's first pixel comes first.
  const FeatureLabels up = *measure::LabelFeatures(s.Mask(), {1, 1, 5, 3}, Connectivity::Four, ScanOrder::BottomUp);
  EXPECT_EQ(up.features[0].column1, 0);
}

TEST(FeatureLabels, RandomMasksMatchTheLiteralFloodFill) {
  struct Case {
    int line;
    int width, height;
    Region region;
  };
  // Widths across word boundaries; regions inset, so that their edges cut features.
  const Case cases[] = {
      {__LINE__, 1, 1, {1, 1, 1, 1}},
      {__LINE__, 64, 9, {1, 1, 64, 9}},
      {__LINE__, 130, 41, {1, 1, 130, 41}},
      {__LINE__, 130, 41, {3, 5, 127, 33}},
      {__LINE__, 200, 7, {65, 2, 129, 7}},
  };
  for (const Case& c : cases)
    for (const double density : {0.03, 0.2, 0.45, 0.6, 0.75, 0.97})
      for (const Connectivity connectivity : {Connectivity::Eight, Connectivity::Four})
        for (const ScanOrder order : {ScanOrder::TopDown, ScanOrder::BottomUp}) {
          SCOPED_TRACE("line " + std::to_string(c.line) + ", density " + std::to_string(density) +
                       (connectivity == Connectivity::Four ? ", 4" : ", 8") +
                       (order == ScanOrder::BottomUp ? ", bottom-up" : ""));
          const Selection s = Random(c.width, c.height, density, static_cast<std::uint32_t>(c.line * 1000 + density * 100));
          const FeatureLabels ours = *measure::LabelFeatures(s.Mask(), c.region, connectivity, order);
          ExpectSameShapes(ours.features, LiteralFeatures(s, c.region, connectivity, order).features);
          std::int64_t runPixels = 0;
          for (const measure::FeatureRun& run : ours.runs) runPixels += run.last - run.first + 1;
          std::int64_t area = 0;
          for (const FeatureShape& f : ours.features) area += f.area;
          EXPECT_EQ(runPixels, area);
        }
}

TEST(FeatureLabels, AFeatureMaskHoldsExactlyItsPixelsTurnedForBottomUp) {
  const Selection s = Random(150, 30, 0.55, 4);
  for (const ScanOrder order : {ScanOrder::TopDown, ScanOrder::BottomUp}) {
    const FeatureLabels labels = *measure::LabelFeatures(s.Mask(), {1, 1, 150, 30}, Connectivity::Eight, order);
    const measure::RunsByFeature runs = measure::GatherRuns(labels);
    std::vector<int> owner(s.selected.size(), -1);
    for (const measure::FeatureRun& run : labels.runs)
      for (int c = run.first; c <= run.last; ++c) owner[static_cast<std::size_t>(run.row) * s.width + c] = run.feature;
    for (std::size_t k = 0; k < labels.features.size(); ++k) {
      const FeatureShape& f = labels.features[k];
      const WindowMask mask = measure::FeatureMask(runs.Of(k), f, order);
      ASSERT_EQ(mask.width(), f.column2 - f.column1 + 1);
      ASSERT_EQ(mask.height(), f.row2 - f.row1 + 1);
      for (int row = f.row1; row <= f.row2; ++row)
        for (int column = f.column1; column <= f.column2; ++column) {
          const int maskRow = order == ScanOrder::TopDown ? row - f.row1 : f.row2 - row;
          ASSERT_EQ(mask.InWindow(column - f.column1, maskRow),
                    owner[static_cast<std::size_t>(row) * s.width + column] == static_cast<int>(k));
        }
    }
  }
}

TEST(PerimeterAreaFit, SquaresGiveExactlyOne) {
  std::vector<measure::FeatureSize> squares;
  for (std::int64_t side = 1; side <= 60; side += 3) squares.push_back({side * side, 4 * side});
  const measure::PerimeterAreaFit fit = measure::FitPerimeterArea(squares, 10);
  EXPECT_EQ(fit.points, 19);  // the square of side 1 is below 10 pixels
  ASSERT_TRUE(fit.dimension && fit.rSquared && fit.dimensionError);
  EXPECT_NEAR(*fit.dimension, 1.0, 1e-13);
  EXPECT_NEAR(*fit.rSquared, 1.0, 1e-13);
  EXPECT_NEAR(*fit.dimensionError, 0.0, 1e-12);
}

TEST(PerimeterAreaFit, MatchesTheTextbookLineThroughScatteredFeatures) {
  const std::vector<measure::FeatureSize> features = {{12, 14}, {30, 26}, {55, 40}, {90, 44}, {200, 90}, {9, 12}};
  // Twice the slope cov(ln A, ln P) / var(ln A), its standard error and R^2 from the same sums.
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, n = 0;
  for (const auto& f : features) {
    if (f.area < 10) continue;
    const double x = std::log(static_cast<double>(f.area)), y = std::log(static_cast<double>(f.perimeter));
    sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y, n += 1;
  }
  const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
  const double b = cxy / vx, ssr = vy - b * cxy;
  const measure::PerimeterAreaFit fit = measure::FitPerimeterArea(features, 10);
  EXPECT_EQ(fit.points, 5);
  EXPECT_NEAR(*fit.dimension, 2 * b, 1e-12);
  EXPECT_NEAR(*fit.rSquared, 1 - ssr / vy, 1e-12);
  EXPECT_NEAR(*fit.dimensionError, 2 * std::sqrt(ssr / (n - 2) / vx), 1e-12);
  const std::vector<measure::FeatureSize> oneArea = {{50, 30}, {50, 28}};
  EXPECT_FALSE(measure::FitPerimeterArea(oneArea, 10).dimension);
}

TEST(SphericalArea, AnOctantAndAPixelSizedSquare) {
  const double radius = 7e8;
  // Three corners on the equator: the quadrilateral is the octant's triangle, pi R^2 / 2.
  const double h = std::sqrt(0.5) * radius;
  const auto unit = [&](measure::SpherePoint p) { return measure::UnitVector(p); };
  EXPECT_NEAR(measure::SphericalQuadrilateralExcess(unit({radius, 0, 0}), unit({h, h, 0}), unit({0, radius, 0}),
                                                    unit({0, 0, radius})),
              std::numbers::pi / 2, 1e-12);
  // A square of side s about the point nearest the observer: s^2 to far below a part in a million.
  const double s = 3.6e5;
  const auto on = [&](double x, double y) { return measure::SpherePoint{x, y, std::sqrt(radius * radius - x * x - y * y)}; };
  const double area = measure::SphericalQuadrilateralExcess(unit(on(-s / 2, -s / 2)), unit(on(s / 2, -s / 2)),
                                                            unit(on(s / 2, s / 2)), unit(on(-s / 2, s / 2))) *
                      radius * radius;
  EXPECT_NEAR(area / (s * s), 1.0, 1e-7);
}

// L'Huilier's theorem over the triangle's arcs, in long double: another road to the excess, for
// triangles from a pixel's size to a tenth of a radian, on both sides of where the excess leaves
// atan2 for its series.
TEST(SphericalArea, TrianglesOfEverySizeAgreeWithLhuilier) {
  using Long = long double;
  const auto unit = [](Long x, Long y, Long z) {
    const Long length = std::sqrt(x * x + y * y + z * z);
    return std::array<Long, 3>{x / length, y / length, z / length};
  };
  const auto arc = [](const std::array<Long, 3>& p, const std::array<Long, 3>& q) {
    const Long d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    return 2 * std::asin(d / 2);
  };
  for (const double side : {1e-6, 1e-4, 0.02, 0.06, 0.064, 0.07, 0.1}) {
    SCOPED_TRACE(testing::Message() << "side " << side);
    // The corners as doubles hold them, so that both roads start from the same points.
    const auto held = [](const std::array<Long, 3>& p) {
      return std::array<Long, 3>{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
    };
    const std::array<Long, 3> a = held(unit(0.3, -0.2, 1)), b = held(unit(0.3 + side, -0.2 + side / 3, 1)),
                              c = held(unit(0.3 - side / 4, -0.2 + side, 1));
    const Long sa = arc(b, c), sb = arc(c, a), sc = arc(a, b), s = (sa + sb + sc) / 2;
    const Long expected =
        4 * std::atan(std::sqrt(std::tan(s / 2) * std::tan((s - sa) / 2) * std::tan((s - sb) / 2) * std::tan((s - sc) / 2)));
    const auto point = [](const std::array<Long, 3>& p) {
      return measure::SpherePoint{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
    };
    // The quadrilateral a, b, c, c: the triangle a, b, c and one of no area.
    const double excess = measure::SphericalQuadrilateralExcess(point(a), point(b), point(c), point(c));
    EXPECT_NEAR(excess / static_cast<double>(expected), 1, 2e-14);
  }
}

}  // namespace
