#include "measure/boundary_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "measure/log_log_fit.h"

namespace {

using measure::BoundaryMask;
using measure::Region;
using measure::WindowMask;

// A selection as rows of booleans, row 0 at the top.
struct Selection {
  int width = 0, height = 0;
  std::vector<std::uint8_t> selected;  // 1 or 0, row by row
  bool At(int column, int row) const {
    return column >= 0 && row >= 0 && column < width && row < height &&
           selected[static_cast<std::size_t>(row) * width + column] != 0;
  }
  WindowMask Mask() const {
    return WindowMask::Build({selected.data(), width, height, width}, {1, 1});
  }
};

// The outline rule read literally: a selected pixel with a neighbour to the left, right, above or
// below that is not selected (pixels outside the image are not).
Selection LiteralBoundary(const Selection& s) {
  Selection outline{s.width, s.height, std::vector<std::uint8_t>(s.selected.size(), 0)};
  for (int row = 0; row < s.height; ++row)
    for (int column = 0; column < s.width; ++column)
      if (s.At(column, row) && (!s.At(column - 1, row) || !s.At(column + 1, row) || !s.At(column, row - 1) ||
                                !s.At(column, row + 1)))
        outline.selected[static_cast<std::size_t>(row) * s.width + column] = 1;
  return outline;
}

// The boxes of the grid of `raster` from the image's corner that hold a selected pixel, found by
// collecting each selected pixel's box.
std::int64_t LiteralBoxCount(const Selection& s, int raster) {
  std::set<std::pair<int, int>> boxes;
  for (int row = 0; row < s.height; ++row)
    for (int column = 0; column < s.width; ++column)
      if (s.At(column, row)) boxes.insert({column / raster, row / raster});
  return static_cast<std::int64_t>(boxes.size());
}

Selection FromText(const std::vector<std::string>& rows) {
  Selection s{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& row : rows)
    for (char c : row) s.selected.push_back(c == '#' ? 1 : 0);
  return s;
}

std::vector<std::string> ToText(const WindowMask& mask) {
  std::vector<std::string> rows;
  for (int row = 0; row < mask.height(); ++row) {
    std::string text;
    for (int column = 0; column < mask.width(); ++column) text += mask.InWindow(column, row) ? '#' : '.';
    rows.push_back(text);
  }
  return rows;
}

// Counts the outline (or the area) with the covering grid from the image's corner at each
// raster, checks every count against the literal one, and returns the fitted dimension.
double CheckedDimension(const Selection& shape, bool outline, const std::vector<int>& rasters) {
  const WindowMask selection = shape.Mask();
  const WindowMask counted = outline ? BoundaryMask(selection) : selection;
  const Selection literal = outline ? LiteralBoundary(shape) : shape;
  const Region whole{1, 1, shape.width, shape.height};
  std::vector<measure::RasterCount> counts;
  for (int raster : rasters) {
    const std::int64_t boxes = CountCoveringBoxes(counted, whole, raster, 0, 0);
    EXPECT_EQ(boxes, LiteralBoxCount(literal, raster)) << "raster " << raster;
    counts.push_back({raster, boxes});
  }
  const measure::LogLogFit fit = measure::FitLogLog(counts);
  EXPECT_TRUE(fit.dimension.has_value());
  return fit.dimension.value_or(0);
}

TEST(BoundaryMaskTest, KeepsTheSelectedPixelsThatTouchAnUnselectedOneOrTheImageEdge) {
  const Selection shape = FromText({
      "###.....",
      "###.###.",
      "###.#.#.",
      "....###.",
      "......##",
  });
  EXPECT_EQ(ToText(BoundaryMask(shape.Mask())), (std::vector<std::string>{
                                                    "###.....",
                                                    "#.#.###.",
                                                    "###.#.#.",
                                                    "....###.",
                                                    "......##",
                                                }));
  // A 3 x 3 block away from the edges keeps its middle.
  const Selection block = FromText({".....", ".###.", ".###.", ".###.", "....."});
  EXPECT_EQ(ToText(BoundaryMask(block.Mask())), (std::vector<std::string>{".....", ".###.", ".#.#.", ".###.", "....."}));
}

TEST(BoundaryMaskTest, EqualsTheLiteralRuleAcrossWordBoundaries) {
  // Dense random selections whose rows span several words, the last one partly, and one exactly.
  for (int width : {63, 64, 65, 130, 192}) {
    Selection s{width, 9, {}};
    std::mt19937 random(static_cast<std::uint32_t>(width));
    for (int k = 0; k < width * 9; ++k) s.selected.push_back(random() % 5 != 0 ? 1 : 0);
    SCOPED_TRACE(width);
    EXPECT_EQ(ToText(BoundaryMask(s.Mask())), ToText(LiteralBoundary(s).Mask()));
  }
}

TEST(BoundaryMaskTest, FilledSquareHasAreaTwoAndOutlineOne) {
  // The square fills the image, so its outline is the image's edge.
  Selection square{1024, 1024, std::vector<std::uint8_t>(1024 * 1024, 1)};
  const std::vector<int> rasters = {2, 4, 8, 16, 32};
  EXPECT_NEAR(CheckedDimension(square, false, rasters), 2.0, 1e-12);
  // 4 * 1024 / R - 4 boxes: the four corner boxes are shared by two sides.
  EXPECT_NEAR(CheckedDimension(square, true, rasters), 1.01, 0.005);
}

// The quadratic Koch island: each side of a square replaced, generation by generation, by eight
// segments of a quarter its length (right, up, right, down, down, right, up, right), drawn with
// segments of `unit` pixels and a margin around it. Pixels whose centre lies inside are selected
// (crossings of the vertical edges counted to the left).
Selection KochIsland(int generations, int unit, int margin) {
  const std::vector<std::pair<int, int>> generator = {{1, 0}, {0, 1}, {1, 0}, {0, -1}, {0, -1}, {1, 0}, {0, 1}, {1, 0}};
  std::vector<std::pair<int, int>> steps = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int g = 0; g < generations; ++g) {
    std::vector<std::pair<int, int>> next;
    for (auto [dx, dy] : steps)
      for (auto [gx, gy] : generator) next.push_back({gx * dx - gy * dy, gx * dy + gy * dx});
    steps = next;
  }
  std::vector<std::pair<int, int>> corners = {{0, 0}};
  for (auto [dx, dy] : steps) corners.push_back({corners.back().first + dx * unit, corners.back().second + dy * unit});
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (auto [x, y] : corners) minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  Selection s{maxX - minX + 2 * margin, maxY - minY + 2 * margin, {}};
  s.selected.assign(static_cast<std::size_t>(s.width) * s.height, 0);
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    const auto [x, y0] = corners[k];
    const int y1 = corners[k + 1].second;
    if (corners[k + 1].first != x) continue;  // horizontal edges cross no pixel centre row
    const int column = x - minX + margin;      // pixels with centres right of the edge
    for (int row = std::min(y0, y1) - minY + margin; row < std::max(y0, y1) - minY + margin; ++row)
      for (int c = column; c < s.width; ++c) s.selected[static_cast<std::size_t>(row) * s.width + c] ^= 1;
  }
  return s;
}

TEST(BoundaryMaskTest, QuadraticKochIslandOutlineApproachesOnePointFive) {
  const Selection island = KochIsland(3, 4, 5);
  // The island keeps the square's area, 256 x 256 pixels.
  std::int64_t area = 0;
  for (std::uint8_t p : island.selected) area += p;
  ASSERT_EQ(area, 256 * 256);
  // ln 8 / ln 4 = 1.5 in the limit; three generations over rasters from the finest segment up.
  const double outline = CheckedDimension(island, true, {4, 8, 16, 32, 64});
  EXPECT_GT(outline, 1.40);
  EXPECT_LT(outline, 1.55);
}

TEST(BoundaryMaskTest, SierpinskiCarpetAreaHasDimensionLn8OverLn3) {
  // Level 5: 243 x 243 pixels, a pixel removed where any base-3 digit pair of its column and
  // row is (1, 1).
  Selection carpet{243, 243, {}};
  for (int row = 0; row < 243; ++row)
    for (int column = 0; column < 243; ++column) {
      bool kept = true;
      for (int c = column, r = row; c > 0 || r > 0; c /= 3, r /= 3) kept = kept && !(c % 3 == 1 && r % 3 == 1);
      carpet.selected.push_back(kept ? 1 : 0);
    }
  EXPECT_NEAR(CheckedDimension(carpet, false, {1, 3, 9, 27, 81}), std::log(8.0) / std::log(3.0), 1e-12);
}

}  // namespace
