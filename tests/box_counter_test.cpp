#include "measure/all_origins.h"
#include "measure/box_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using measure::BrightnessWindow;
using measure::GreyView;
using measure::Region;
using measure::WindowMask;

// A grey image with rows `stride` bytes apart, of which only the first `width` are pixels; the
// padding holds values inside every window, so that a counter reading it would be caught.
struct TestImage {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> bytes;

  GreyView View() const { return {bytes.data(), width, height, stride}; }
  int At(int column, int row) const { return bytes[static_cast<std::size_t>((row - 1) * stride + (column - 1))]; }
};

// Dark pixels with scattered spots of any brightness, `spotsIn1000` in every 1000 pixels.
TestImage RandomImage(int width, int height, int spotsIn1000, std::uint32_t seed) {
  TestImage image{width, height, width + 5, {}};
  image.bytes.assign(static_cast<std::size_t>(image.stride) * height, 128);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> chance(0, 999), brightness(0, 255);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      image.bytes[static_cast<std::size_t>(row * image.stride + column)] =
          chance(random) < spotsIn1000 ? static_cast<std::uint8_t>(brightness(random)) : 0;
  return image;
}

bool InWindow(int value, const BrightnessWindow& window) { return window.low <= value && value <= window.high; }

// Whether a pixel of columns c1..c2, rows r1..r2 lies in the window, looking at every pixel
// and skipping those beyond the image.
bool AnyInWindow(const TestImage& image, const BrightnessWindow& window, int c1, int r1, int c2, int r2) {
  for (int column = std::max(c1, 1); column <= std::min(c2, image.width); ++column)
    for (int row = std::max(r1, 1); row <= std::min(r2, image.height); ++row)
      if (InWindow(image.At(column, row), window)) return true;
  return false;
}

// The seed grid read literally: nx = the real quotient rounded with halves away from zero, boxes
// from the region's corner, each box read in full as far as the image goes.
std::int64_t SeedCountByScan(const TestImage& image, const BrightnessWindow& window, const Region& region, int raster) {
  const int columns = static_cast<int>(std::floor(static_cast<double>(region.x2 - region.x1) / raster + 0.5));
  const int rows = static_cast<int>(std::floor(static_cast<double>(region.y2 - region.y1) / raster + 0.5));
  std::int64_t count = 0;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      const int c = region.x1 + i * raster, r = region.y1 + j * raster;
      count += AnyInWindow(image, window, c, r, c + raster - 1, r + raster - 1);
    }
  }
  return count;
}

// The covering grid read literally: box corners from (x1 - dx, y1 - dy) in steps of the raster
// while they lie at or before the region's far edge, each box cut to the region.
std::int64_t CoveringCountByScan(const TestImage& image, const BrightnessWindow& window, const Region& region,
                                 int raster, int dx, int dy) {
  std::int64_t count = 0;
  for (int c = region.x1 - dx; c <= region.x2; c += raster) {
    for (int r = region.y1 - dy; r <= region.y2; r += raster) {
      count += AnyInWindow(image, window, std::max(c, region.x1), std::max(r, region.y1),
                           std::min(c + raster - 1, region.x2), std::min(r + raster - 1, region.y2));
    }
  }
  return count;
}

TEST(BoxCounterTest, SeedGridRoundsTheCornerDifferenceHalvesAwayFromZero) {
  struct Case {
    int line;
    Region region;
    int raster;
    int columns, rows;
  };
  const Case cases[] = {
      {__LINE__, {1, 1, 512, 510}, 8, 64, 64},     // 63.875 and 63.625 both round up
      {__LINE__, {1, 1, 512, 510}, 4, 128, 127},   // 127.75 up, 127.25 down
      {__LINE__, {1, 1, 100, 100}, 6, 17, 17},     // 16.5 rounds away from zero
      {__LINE__, {1, 1, 100, 100}, 198, 1, 1},     // 0.5 gives one box
      {__LINE__, {1, 1, 100, 100}, 199, 0, 0},
      {__LINE__, {50, 7, 50, 7}, 1, 0, 0},         // one pixel: a corner difference of 0
      {__LINE__, {1, 1, 4096, 4096}, 1, 4095, 4095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    const measure::SeedGrid grid = measure::SeedGridFor(c.region, c.raster);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
  }
}

TEST(BoxCounterTest, MaskHoldsExactlyThePixelsInTheWindow) {
  const TestImage image = RandomImage(131, 9, 600, 7);
  struct Case {
    int line;
    BrightnessWindow window;
  };
  const Case cases[] = {
      {__LINE__, {0, 255}}, {__LINE__, {20, 150}}, {__LINE__, {0, 0}},  {__LINE__, {255, 255}},
      {__LINE__, {150, 20}},  // low above high: nothing
      {__LINE__, {-5, 300}},  // beyond the byte range: every value
      {__LINE__, {256, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    const WindowMask mask = WindowMask::Build(image.View(), c.window);
    ASSERT_EQ(mask.width(), image.width);
    ASSERT_EQ(mask.height(), image.height);
    int mismatches = 0;
    for (int row = 1; row <= image.height; ++row)
      for (int column = 1; column <= image.width; ++column)
        mismatches += mask.InWindow(column - 1, row - 1) != InWindow(image.At(column, row), c.window);
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(BoxCounterTest, MaskFromTilesEqualsMaskOfTheWholeImage) {
  const TestImage image = RandomImage(200, 70, 300, 11);
  const BrightnessWindow window{1, 200};
  // Tiles meeting at columns 37 (inside a word), 128 (at a word's start) and 199, and at row 30.
  // Tiles that share a word come in either order: a tile starting at a word's start must not
  // wipe out the bits of its right neighbour made before it.
  const auto tile = [&](int column, int row, int width, int height) {
    return measure::GreyTile{{image.bytes.data() + row * image.stride + column, width, height, image.stride}, column, row};
  };
  const measure::GreyTile tiles[] = {tile(199, 0, 1, 70),  tile(37, 0, 91, 30),   tile(128, 0, 71, 30),
                                     tile(37, 30, 162, 40), tile(0, 30, 37, 40), tile(0, 0, 37, 30)};
  const WindowMask whole = WindowMask::Build(image.View(), window);
  const WindowMask tiled = WindowMask::BuildFromTiles(image.width, image.height, tiles, window);
  int mismatches = 0;
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column) mismatches += whole.InWindow(column, row) != tiled.InWindow(column, row);
  EXPECT_EQ(mismatches, 0);
}

struct ImageCase {
  int line;
  int width, height;
  int spotsIn1000;
  BrightnessWindow window;
  std::vector<int> rasters;
};

// Regions of the image worth counting: all of it, one pixel, one row, one column, a part at the
// far corner, an inner part, one smaller than the largest raster, and two that reach beyond the
// image, past its far corner and before its first column and row.
std::vector<Region> RegionsOf(int width, int height) {
  return {{1, 1, width, height},
          {width, height, width, height},
          {1, (height + 1) / 2, width, (height + 1) / 2},
          {(width + 1) / 2, 1, (width + 1) / 2, height},
          {(width + 2) / 3, (height + 2) / 3, width, height},
          {(width + 3) / 4, (height + 3) / 4, (3 * width + 3) / 4, (3 * height + 3) / 4},
          {1, 1, std::min(width, 5), std::min(height, 3)},
          {(width + 1) / 2, (height + 1) / 2, width + 7, height + 3},
          {-3, -2, (width + 1) / 2, (height + 1) / 2}};
}

const std::vector<ImageCase>& ImageCases() {
  static const std::vector<ImageCase> cases = {
      {__LINE__, 1, 1, 1000, {0, 255}, {1, 2, 7}},
      {__LINE__, 1, 1, 1000, {1, 0}, {1, 3}},
      {__LINE__, 3, 5, 500, {10, 200}, {1, 2, 3, 4, 6}},
      {__LINE__, 63, 65, 20, {1, 255}, {1, 2, 3, 8, 31, 64, 65}},
      {__LINE__, 64, 64, 5, {0, 127}, {1, 2, 5, 63, 64, 100}},
      {__LINE__, 130, 77, 40, {100, 180}, {1, 3, 7, 16, 50, 129, 256}},
      // A wide and a tall image, rows of many words and columns of one.
      {__LINE__, 1000, 3, 10, {1, 255}, {1, 2, 4, 9, 65, 128, 300}},
      {__LINE__, 3, 1000, 10, {1, 255}, {1, 2, 4, 9, 65, 128, 300}},
      // The store's size, with few spots so that many boxes are empty.
      {__LINE__, 512, 510, 2, {1, 255}, {1, 2, 8, 32, 200}},
  };
  return cases;
}

TEST(BoxCounterTest, SeedCountsEqualTheLiteralScan) {
  for (const ImageCase& c : ImageCases()) {
    const TestImage image = RandomImage(c.width, c.height, c.spotsIn1000, static_cast<std::uint32_t>(c.line));
    const WindowMask mask = WindowMask::Build(image.View(), c.window);
    for (const Region& region : RegionsOf(c.width, c.height)) {
      for (int raster : c.rasters) {
        SCOPED_TRACE(testing::Message() << "image at line " << c.line << ", region " << region.x1 << "," << region.y1
                                        << " - " << region.x2 << "," << region.y2 << ", raster " << raster);
        EXPECT_EQ(measure::CountSeedBoxes(mask, region, raster), SeedCountByScan(image, c.window, region, raster));
      }
    }
  }
}

TEST(BoxCounterTest, SeedCountIsTheSumOfItsSlicesOfBoxColumns) {
  const TestImage image = RandomImage(512, 510, 30, 3);
  const BrightnessWindow window{1, 255};
  const WindowMask mask = WindowMask::Build(image.View(), window);
  const Region region{3, 2, 511, 509};
  std::mt19937 random(5);
  for (int raster : {1, 3, 8, 64, 100}) {
    SCOPED_TRACE(testing::Message() << "raster " << raster);
    const int columns = measure::SeedGridFor(region, raster).columns;
    std::uniform_int_distribution<int> slice(0, 9);
    std::int64_t sum = 0;
    for (int first = 0; first < columns;) {
      const int end = std::min(columns, first + slice(random));
      sum += measure::CountSeedBoxColumns(mask, region, raster, first, end);
      first = end;
    }
    EXPECT_EQ(sum, measure::CountSeedBoxes(mask, region, raster));
    EXPECT_EQ(sum, SeedCountByScan(image, window, region, raster));
  }
}

TEST(BoxCounterTest, CoveringCountsEqualTheLiteralScanAtEveryOriginTried) {
  for (const ImageCase& c : ImageCases()) {
    const TestImage image = RandomImage(c.width, c.height, c.spotsIn1000, static_cast<std::uint32_t>(c.line));
    const WindowMask mask = WindowMask::Build(image.View(), c.window);
    std::mt19937 random(static_cast<std::uint32_t>(c.line));
    for (const Region& region : RegionsOf(c.width, c.height)) {
      for (int raster : c.rasters) {
        std::uniform_int_distribution<int> shift(0, raster - 1);
        const std::pair<int, int> origins[] = {{0, 0}, {raster - 1, raster - 1}, {shift(random), shift(random)}};
        for (const auto& [dx, dy] : origins) {
          SCOPED_TRACE(testing::Message() << "image at line " << c.line << ", region " << region.x1 << ","
                                          << region.y1 << " - " << region.x2 << "," << region.y2 << ", raster "
                                          << raster << ", origin " << dx << "," << dy);
          EXPECT_EQ(measure::CountCoveringBoxes(mask, region, raster, dx, dy),
                    CoveringCountByScan(image, c.window, region, raster, dx, dy));
        }
      }
    }
  }
}

TEST(BoxCounterTest, AllOriginsEqualTheCountsOfEachOrigin) {
  for (const ImageCase& c : ImageCases()) {
    const TestImage image = RandomImage(c.width, c.height, c.spotsIn1000, static_cast<std::uint32_t>(c.line));
    const WindowMask mask = WindowMask::Build(image.View(), c.window);
    for (const Region& region : RegionsOf(c.width, c.height)) {
      for (int raster : c.rasters) {
        if (raster > 64) continue;  // a few hundred origins per case are enough
        SCOPED_TRACE(testing::Message() << "image at line " << c.line << ", region " << region.x1 << "," << region.y1
                                        << " - " << region.x2 << "," << region.y2 << ", raster " << raster);
        const std::vector<std::int64_t> all = measure::CountAllOrigins(mask, region, raster);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(raster * raster));
        int mismatches = 0;
        for (int dy = 0; dy < raster; ++dy)
          for (int dx = 0; dx < raster; ++dx)
            mismatches += all[dy * raster + dx] != measure::CountCoveringBoxes(mask, region, raster, dx, dy);
        EXPECT_EQ(mismatches, 0);
      }
    }
  }
}

TEST(BoxCounterTest, AllOriginsOfADenseSmallImageEqualTheLiteralScan) {
  // Dense enough that the byte counters of one class pass 255 before they are flushed when the
  // raster is 1.
  const TestImage image = RandomImage(37, 600, 900, 17);
  const BrightnessWindow window{0, 200};
  const WindowMask mask = WindowMask::Build(image.View(), window);
  for (const Region& region : {Region{1, 1, 37, 600}, Region{2, 5, 36, 599}}) {
    for (int raster : {1, 2, 5, 8}) {
      SCOPED_TRACE(testing::Message() << "region " << region.x1 << "," << region.y1 << ", raster " << raster);
      const std::vector<std::int64_t> all = measure::CountAllOrigins(mask, region, raster);
      for (int dy = 0; dy < raster; ++dy)
        for (int dx = 0; dx < raster; ++dx)
          EXPECT_EQ(all[dy * raster + dx], CoveringCountByScan(image, window, region, raster, dx, dy))
              << "origin " << dx << "," << dy;
    }
  }
}

}  // namespace

namespace {

// Turned upside down in place, a mask holds row h - 1 - r of the mask as it was in its row r, for
// odd and even heights (the middle row of an odd one stays), and turned again it is as it was.
TEST(BoxCounterTest, MaskTurnedUpsideDownInPlaceMovesEachRowToItsMirror) {
  for (const int height : {0, 1, 2, 5, 8}) {
    SCOPED_TRACE(height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(70) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 37 + i / 70) % 3 == 0 ? 200 : 0);
    const measure::WindowMask original = measure::WindowMask::Build({pixels.data(), 70, height, 70}, {100, 255});
    measure::WindowMask turned = original;
    turned.TurnUpsideDown();
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < 70; ++column)
        ASSERT_EQ(turned.InWindow(column, row), pixels[static_cast<std::size_t>(height - 1 - row) * 70 + column] == 200)
            << column << "," << row;
    turned.TurnUpsideDown();
    for (int row = 0; row < height; ++row)
      ASSERT_TRUE(std::equal(turned.Row(row), turned.Row(row) + turned.WordsPerRow(), original.Row(row))) << row;
  }
}

}  // namespace
