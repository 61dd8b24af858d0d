#include "analysis/box_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/message_lines.h"
#include "tests/support/harness.h"

namespace {

struct Region {
  int x1, y1, x2, y2;
};

struct Position {
  int column, row;
};

constexpr Region kWholeImage = {1, 1, 512, 510};
constexpr std::uint8_t kSpot = 200;

void SetRegion(const Region& region) {
  App().regionX1 = region.x1;
  App().regionY1 = region.y1;
  App().regionX2 = region.x2;
  App().regionY2 = region.y2;
}

void SetWindow(int low, int high) {
  App().filterLow = low;
  App().filterHigh = high;
}

// Leaves a value in the window as the store's last value read, so that a scan that read beyond
// the image before reading inside it would find a spot there.
void LeaveSpotAsLastValueRead() {
  WritePixel(1, 1, kSpot);
  ReadPixel(1, 1);
  WritePixel(1, 1, 0);
}

// The documented scan, read for read: every box of the grid, every pixel of the box through
// ReadPixel (beyond the image too), column offset outer, row offset inner, no early stop. The
// grid is computed here on its own.
std::int32_t CountByFullScan(int raster) {
  const AppState& app = App();
  const int columns = static_cast<int>(std::floor(static_cast<double>(app.regionX2 - app.regionX1) / raster + 0.5));
  const int rows = static_cast<int>(std::floor(static_cast<double>(app.regionY2 - app.regionY1) / raster + 0.5));
  std::int32_t count = 0;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      bool occupied = false;
      for (int dc = 0; dc < raster; ++dc) {
        for (int dr = 0; dr < raster; ++dr) {
          const int value = ReadPixel(app.regionX1 + i * raster + dc, app.regionY1 + j * raster + dr);
          occupied = occupied || (app.filterLow <= value && value <= app.filterHigh);
        }
      }
      count += occupied;
    }
  }
  return count;
}

TEST(BoxCountTest, GridAndCountsAtTheEdgesOfRegionAndImage) {
  struct Case {
    int line;
    Region region;
    int raster;
    int low, high;
    std::vector<Position> spots;
    int columns, rows;
    std::int32_t count;
  };
  const Case cases[] = {
      // 511/8 and 509/8 both round up: every box of 64 x 64 is laid.
      {__LINE__, kWholeImage, 8, 0, 255, {}, 64, 64, 4096},
      // The last box row covers rows 505..512; its in-image part still counts.
      {__LINE__, kWholeImage, 8, kSpot, kSpot, {{512, 510}}, 64, 64, 1},
      // 127.75 rounds to 128 columns, 127.25 to 127 rows.
      {__LINE__, kWholeImage, 4, 0, 255, {}, 128, 127, 16256},
      // Rows 509 and 510 lie in no box.
      {__LINE__, kWholeImage, 4, kSpot, kSpot, {{1, 509}, {512, 510}}, 128, 127, 0},
      {__LINE__, kWholeImage, 4, kSpot, kSpot, {{512, 508}}, 128, 127, 1},
      // 255.5 and 254.5 round away from zero; the count does not fit 16 bits.
      {__LINE__, kWholeImage, 2, 0, 255, {}, 256, 255, 65280},
      {__LINE__, kWholeImage, 1, 0, 255, {}, 511, 509, 260099},
      // 99/6 = 16.5 gives 17 boxes over columns 1..102: pixels right of the Region count.
      {__LINE__, {1, 1, 100, 100}, 6, kSpot, kSpot, {{101, 1}}, 17, 17, 1},
      {__LINE__, {1, 1, 100, 100}, 6, kSpot, kSpot, {{102, 50}}, 17, 17, 1},
      {__LINE__, {1, 1, 100, 100}, 6, kSpot, kSpot, {{103, 1}}, 17, 17, 0},
      // 99/7 gives 14 boxes over columns 1..98: columns 99 and 100 are never examined.
      {__LINE__, {1, 1, 100, 100}, 7, kSpot, kSpot, {{99, 1}, {100, 100}}, 14, 14, 0},
      {__LINE__, {1, 1, 100, 100}, 7, kSpot, kSpot, {{98, 98}}, 14, 14, 1},
      // 99/198 = 0.5 gives one box 198 pixels wide.
      {__LINE__, {1, 1, 100, 100}, 198, kSpot, kSpot, {{198, 198}}, 1, 1, 1},
      {__LINE__, {1, 1, 100, 100}, 198, kSpot, kSpot, {{199, 1}}, 1, 1, 0},
      {__LINE__, {1, 1, 100, 100}, 199, 0, 255, {}, 0, 0, 0},
      // A Region one column wide has a corner difference of 0: no boxes at all.
      {__LINE__, {50, 1, 50, 510}, 1, 0, 255, {}, 0, 509, 0},
      // A box over the corner where the four blocks meet, reaching past the Region.
      {__LINE__, {250, 250, 262, 262}, 16, kSpot, kSpot, {{265, 265}}, 1, 1, 1},
      // Boxes reaching past row 510, past column 512 and past both: what lies beyond the image
      // is not taken from the rows at the top or from the next row of the block.
      {__LINE__, {1, 500, 13, 510}, 16, kSpot, kSpot, {{2, 1}, {16, 2}}, 1, 1, 0},
      {__LINE__, {500, 1, 512, 13}, 16, kSpot, kSpot, {{257, 2}, {259, 17}}, 1, 1, 0},
      {__LINE__, {500, 500, 512, 510}, 16, kSpot, kSpot, {{512, 510}}, 1, 1, 1},
  };
  HeadlessSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    ClearImage();
    SetRegion(c.region);
    SetWindow(c.low, c.high);
    for (const Position& p : c.spots) WritePixel(p.column, p.row, kSpot);
    LeaveSpotAsLastValueRead();

    const BoxGrid grid = BoxGridFor(c.raster);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_EQ(CountBoxes(c.raster), c.count);
  }
}

TEST(BoxCountTest, SameCountsAsScanningEveryPixelOfEveryBox) {
  HeadlessSession session;
  std::mt19937 random(20240611);
  // Sparse spots of every brightness on a dark image, so that boxes are occupied, empty, or
  // occupied only by pixels outside the window.
  std::uniform_int_distribution<int> chance(0, 199);
  std::uniform_int_distribution<int> brightness(1, 255);
  for (int column = 1; column <= kImageColumns; ++column)
    for (int row = 1; row <= kImageRows; ++row) WritePixel(column, row, chance(random) == 0 ? brightness(random) : 0);

  std::uniform_int_distribution<int> column(1, kImageColumns);
  std::uniform_int_distribution<int> row(1, kImageRows);
  std::uniform_int_distribution<int> level(0, 255);
  const int rasters[] = {1, 2, 3, 5, 8, 13, 32, 100, 256};
  for (int trial = 0; trial < 40; ++trial) {
    // Every third Region ends at the image's corner, so that its last boxes reach past it.
    const bool atCorner = trial % 3 == 0;
    const int xa = column(random), ya = row(random);
    const int xb = atCorner ? kImageColumns : column(random), yb = atCorner ? kImageRows : row(random);
    const int la = level(random), lb = level(random);
    SetRegion({std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)});
    SetWindow(std::min(la, lb), std::max(la, lb));
    const int raster = rasters[trial % std::size(rasters)];
    SCOPED_TRACE(testing::Message() << "region " << App().regionX1 << "," << App().regionY1 << " - " << App().regionX2
                                    << "," << App().regionY2 << ", window " << App().filterLow << ".."
                                    << App().filterHigh << ", raster " << raster);
    EXPECT_EQ(CountBoxes(raster), CountByFullScan(raster));
  }
}

TEST(BoxCountTest, StatusLineIsEmptyWhenCountingEnds) {
  HeadlessSession session;
  SetWindow(0, 255);
  struct Case {
    int line;
    Region region;
    int raster;
  };
  const Case cases[] = {
      // The last box with an even column and row, (62, 62), leaves "Pocitam" standing.
      {__LINE__, kWholeImage, 8},
      // A single box writes "Pocitam" and clears it at once.
      {__LINE__, kWholeImage, 511},
      // No box at all.
      {__LINE__, {1, 1, 100, 100}, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    SetRegion(c.region);
    ShowStatus("Pocitam");
    CountBoxes(c.raster);
    EXPECT_TRUE(AllColour(445, 365, 639, 380, 0));
  }
}

}  // namespace
