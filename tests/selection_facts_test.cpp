/*
 * Checks the two facts about a selection, whether it touches boxes cut by the region's border and
 * how many pixels it holds, against plain pixel-by-pixel scans. Sparse makes a random picture, its
 * mask goes to the measured function, and the scan reads the same picture directly. ShiftsOf
 * supplies the scan with the grid shifts that a plan implies. Coordinates count from 1 and region
 * borders are inclusive.
 */
#include "measure/selection_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "measure/grid_origins.h"

namespace {

using measure::Grid;
using measure::OriginPlan;
using measure::Region;
using measure::SeriesPlan;
using measure::WindowMask;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool Selected(int x, int y) const { return pixels[static_cast<std::size_t>((y - 1) * width + x - 1)] != 0; }
  // The window 1..255 must stay in step with Selected, which takes every non-zero pixel.
  WindowMask Mask() const { return WindowMask::Build({pixels.data(), width, height, width}, {1, 255}); }
};

// The standard leaves the algorithm of uniform_int_distribution open, so the same seed may give
// other pictures with another library. The tests allow for that by computing their expectation
// from the same picture.
Picture Sparse(int width, int height, int in1000, std::uint32_t seed) {
  Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> chance(0, 999);
  for (std::uint8_t& pixel : p.pixels) pixel = chance(random) < in1000 ? 1 : 0;
  return p;
}

// The origins at which the plan lays the raster's grid, as shifts (dx, dy) taken modulo it.
std::set<std::pair<int, int>> ShiftsOf(const SeriesPlan& plan, int raster) {
  // A set, because different origins can fall together modulo the raster: with 7 as the plan's
  // first raster, its 49 origins give only 9 shifts for raster 3.
  std::set<std::pair<int, int>> shifts;
  switch (plan.origins.kind) {
    case OriginPlan::Kind::Single: shifts.insert({0, 0}); break;
    case OriginPlan::Kind::Half:
      for (int dx : {0, raster / 2})
        for (int dy : {0, raster / 2}) shifts.insert({dx, dy});
      break;
    case OriginPlan::Kind::All:
      for (int dx = 0; dx < plan.rasters.front(); ++dx)
        for (int dy = 0; dy < plan.rasters.front(); ++dy) shifts.insert({dx % raster, dy % raster});
      break;
    case OriginPlan::Kind::Spread:
      for (const measure::GridOrigin& o : measure::SpreadOrigins(plan.origins.count, plan.rasters.front()))
        shifts.insert({o.dx % raster, o.dy % raster});
      break;
  }
  return shifts;
}

// Division in C++ rounds toward zero, so negative a needs its own branch: FloorDiv(-1, 7) is -1,
// where -1 / 7 would give 0. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Read from the words of the rule, pixel by pixel: a selected region pixel whose covering box at
// some origin starts before the region or ends after it; for the seed grid one in a box that
// reaches past the region, or in no box at all.
bool InCutBoxByScan(const Picture& p, const Region& r, const SeriesPlan& plan, int raster) {
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) {
      // The region may reach past the image, as columns 23 and 24 do in one case below, and the
      // bounds must be tested before the pixel is read.
      if (x > p.width || y > p.height || !p.Selected(x, y)) continue;
      if (plan.grid == Grid::Seed) {
        // The number of seed boxes is (last - first) / raster rounded to nearest. For raster 7,
        // columns 1..20 get 45 / 14 = 3 boxes, the third reaching to 21 and so cut; rows 1..17 get
        // 39 / 14 = 2, leaving rows 15..17 in no box.
        const auto boxes = [raster](int first, int last) { return (2 * (last - first) + raster) / (2 * raster); };
        const int i = (x - r.x1) / raster, j = (y - r.y1) / raster;
        if (i >= boxes(r.x1, r.x2) || j >= boxes(r.y1, r.y2)) return true;
        if (r.x1 + i * raster + raster - 1 > r.x2 || r.y1 + j * raster + raster - 1 > r.y2) return true;
        continue;
      }
      for (const auto& [dx, dy] : ShiftsOf(plan, raster)) {
        // The first column of the box that covers x. With x1 = 3, dx = 2 and raster 7 the grid
        // starts at column 1, so x = 5 lies in box 1..7, which begins before the region.
        const int left = r.x1 - dx + FloorDiv(x - (r.x1 - dx), raster) * raster;
        const int top = r.y1 - dy + FloorDiv(y - (r.y1 - dy), raster) * raster;
        if (left < r.x1 || top < r.y1 || left + raster - 1 > r.x2 || top + raster - 1 > r.y2) return true;
      }
    }
  return false;
}

TEST(SelectionFacts, CutBoxesAgreeWithAScanOfEveryBoxAtEveryOriginOfEachPlan) {
  const std::vector<SeriesPlan> plans = {
      {{7}, Grid::Cover, {}},
      {{7}, Grid::Seed, {}},
      {{7}, Grid::Cover, {OriginPlan::Kind::Half, 0}},
      {{7}, Grid::Cover, {OriginPlan::Kind::All, 0}},
      {{7}, Grid::Cover, {OriginPlan::Kind::Spread, 5}},
  };
  std::uint32_t seed = 1;
  for (const SeriesPlan& plan : plans)
    for (int raster = 1; raster <= 7; ++raster)
      for (const Region& region : {Region{1, 1, 20, 17}, Region{3, 2, 14, 16}, Region{5, 4, 24, 18}, Region{2, 2, 5, 20}}) {
        // About 6 pixels in 1000 of 418 are selected, two or three a picture, so that the answer
        // is not true almost every time.
        const Picture p = Sparse(22, 19, 6, seed++);
        SCOPED_TRACE(testing::Message() << "plan " << static_cast<int>(plan.origins.kind) << " grid "
                                        << static_cast<int>(plan.grid) << " raster " << raster << " region "
                                        << region.x1 << "," << region.y1 << "," << region.x2 << "," << region.y2);
        EXPECT_EQ(measure::SelectionInCutBoxes(p.Mask(), region, plan, raster), InCutBoxByScan(p, region, plan, raster));
      }
}

TEST(SelectionFacts, APixelJustInsideTheUncutBoxesIsNoEdgeAndOneBeyondIs) {
  // A 10 x 10 region with raster 4 from its corner: boxes 1..4, 5..8 whole, 9..12 cut.
  Picture p{10, 10, std::vector<std::uint8_t>(100, 0)};
  const SeriesPlan plan{{4}, Grid::Cover, {}};
  p.pixels[4 * 10 + 7] = 1;  // column 8, row 5
  EXPECT_FALSE(measure::SelectionInCutBoxes(p.Mask(), {1, 1, 10, 10}, plan, 4));
  p.pixels[4 * 10 + 8] = 1;  // column 9
  EXPECT_TRUE(measure::SelectionInCutBoxes(p.Mask(), {1, 1, 10, 10}, plan, 4));
}

TEST(SelectionFacts, SelectedPixelsAreThoseOfTheRegionInsideTheImage) {
  const Picture p = Sparse(130, 9, 300, 7);
  // The last region overhangs the image on the right and below; only columns 100..130 and rows
  // 5..9 can count.
  for (const Region& region : {Region{1, 1, 130, 9}, Region{60, 2, 129, 8}, Region{100, 5, 140, 12}}) {
    std::int64_t expected = 0;
    for (int y = region.y1; y <= std::min(region.y2, p.height); ++y)
      for (int x = region.x1; x <= std::min(region.x2, p.width); ++x) expected += p.Selected(x, y);
    EXPECT_EQ(measure::SelectedPixels(p.Mask(), region), expected);
  }
}

}  // namespace
