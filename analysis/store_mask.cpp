/*
 * Builds the brightness mask of the whole image by describing the store's quadrant blocks as
 * tiles, each with its column and row offset.
 */
#include "analysis/store_mask.h"

#include "image/image_store.h"

measure::WindowMask StoreWindowMask(const measure::BrightnessWindow& window) {
  const auto block = [](int k, int column, int row) {
    return measure::GreyTile{{QuadrantBlock(k), kQuadrantColumns, kQuadrantRows, kQuadrantColumns}, column, row};
  };
  // Blocks 1 and 2 form the upper half, 3 and 4 the lower.
  const measure::GreyTile tiles[] = {block(1, 0, 0), block(2, kQuadrantColumns, 0), block(3, 0, kQuadrantRows),
                                     block(4, kQuadrantColumns, kQuadrantRows)};
  return measure::WindowMask::BuildFromTiles(kImageColumns, kImageRows, tiles, window);
}
