/*
 * Places a grey picture in a store of fixed size, either by copying a window of it or by averaging
 * it down. FitRowsToStore chooses the way from the placement, turns the 1-based coordinates into a
 * 0-based top-left corner and pulls the rows through a callback; FitToStore wraps a picture held
 * in memory in such a callback. Both ways ask for rows in ascending order and finish with a row
 * before asking for the next, because its pointer may then be invalid.
 */
#include "image/store_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/image_store.h"

namespace {

GreyImage EmptyStore() {
  return {kImageColumns, kImageRows, std::vector<std::uint8_t>(static_cast<std::size_t>(kImageColumns) * kImageRows)};
}

// The picture's pixels from (left, top), 0-based, copied to the store's top-left corner; those
// outside the picture stay 0.
GreyImage Window(const PictureShape& shape, const PictureRows& rows, int left, int top) {
  GreyImage store = EmptyStore();
  // Clips the window to the picture's columns. With left = -256 and a picture 1000 wide, columns 0
  // to 255 are copied and land at store column 256, which is firstColumn - left.
  const int firstColumn = std::max(left, 0), endColumn = std::min(left + kImageColumns, shape.width);
  for (int row = 0; row < kImageRows; ++row) {
    const int y = top + row;
    // Rows outside the picture are skipped before the callback runs, so it is never asked for a
    // row that does not exist.
    if (y < 0 || y >= shape.height || firstColumn >= endColumn) continue;
    const std::uint8_t* levels = rows(y);
    std::memcpy(store.pixels.data() + static_cast<std::size_t>(row) * kImageColumns + (firstColumn - left), levels + firstColumn,
                static_cast<std::size_t>(endColumn - firstColumn));
  }
  return store;
}

// For each of `count` output cells along an axis of `length` pixels: the pixels it covers and
// how much of each, a cell being length / count pixels long.
struct Cover {
  int first;
  std::vector<double> weights;
};

// Cells may share a pixel: 5 pixels in 2 cells give a step of 2.5, the first cell weighing pixels
// 0 to 2 by 1, 1, 0.5 and the second, from pixel 2, by 0.5, 1, 1.
std::vector<Cover> Covers(int length, int count) {
  const double step = static_cast<double>(length) / count;
  std::vector<Cover> covers(static_cast<std::size_t>(count));
  for (int cell = 0; cell < count; ++cell) {
    // The last cell ends exactly at the length, so rounding in the step cannot cut off or add to
    // the last pixel's share.
    const double start = cell * step, end = cell == count - 1 ? length : (cell + 1) * step;
    Cover& cover = covers[static_cast<std::size_t>(cell)];
    cover.first = static_cast<int>(std::floor(start));
    for (int pixel = cover.first; pixel < length && pixel < end; ++pixel)
      cover.weights.push_back(std::min<double>(end, pixel + 1) - std::max<double>(start, pixel));
  }
  return covers;
}

// The picture averaged down to width x height, by area: each row's sums across the cells
// first, then added, weighted, into the cells below which the row lies, as the rows arrive.
GreyImage ScaledDown(const PictureShape& shape, const PictureRows& rows, int width, int height) {
  const std::vector<Cover> across = Covers(shape.width, width), down = Covers(shape.height, height);
  // The weights of one cell add up to this area in source pixels, so dividing by it turns a sum
  // into a mean; 1024 x 1020 brought to 512 x 510 gives 4.
  const double cellArea = static_cast<double>(shape.width) / width * (static_cast<double>(shape.height) / height);
  std::vector<double> rowSums(static_cast<std::size_t>(width));
  std::vector<double> cellSums(static_cast<std::size_t>(height) * width);
  int firstCell = 0;  // the first cell down that the current row may belong to
  for (int y = 0; y < shape.height; ++y) {
    const std::uint8_t* levels = rows(y);
    for (int cell = 0; cell < width; ++cell) {
      const Cover& cover = across[static_cast<std::size_t>(cell)];
      double sum = 0;
      for (std::size_t k = 0; k < cover.weights.size(); ++k) sum += cover.weights[k] * levels[cover.first + static_cast<int>(k)];
      rowSums[static_cast<std::size_t>(cell)] = sum;
    }
    // Passes the cells that end above this row. Rows only move down, so firstCell never has to go
    // back.
    while (firstCell < height && down[static_cast<std::size_t>(firstCell)].first +
                                         static_cast<int>(down[static_cast<std::size_t>(firstCell)].weights.size()) <= y)
      ++firstCell;
    // A row on a boundary counts in more than one cell: in the example of 5 rows in 2 cells, row 2
    // adds half its sums to each.
    for (int cellY = firstCell; cellY < height && down[static_cast<std::size_t>(cellY)].first <= y; ++cellY) {
      const Cover& cover = down[static_cast<std::size_t>(cellY)];
      const double weight = cover.weights[static_cast<std::size_t>(y - cover.first)];
      double* sums = cellSums.data() + static_cast<std::size_t>(cellY) * width;
      for (int cellX = 0; cellX < width; ++cellX) sums[cellX] += weight * rowSums[static_cast<std::size_t>(cellX)];
    }
  }
  GreyImage store = EmptyStore();
  for (int cellY = 0; cellY < height; ++cellY)
    for (int cellX = 0; cellX < width; ++cellX) {
      const double level = std::round(cellSums[static_cast<std::size_t>(cellY) * width + cellX] / cellArea);
      // The store's row length is the stride here, not the scaled width, so a narrower result
      // leaves zeros to its right.
      store.pixels[static_cast<std::size_t>(cellY) * kImageColumns + cellX] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
    }
  return store;
}

// The format must take one double and then two ints, in that order; text past 95 characters is cut
// off.
std::string Text(const char* format, double a, int b = 0, int c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

Outcome<StoreImage> FitRowsToStore(const PictureShape& shape, const StorePlacement& placement, const PictureRows& rows) {
  const auto onPicture = [&](int x, int y) { return x >= 1 && x <= shape.width && y >= 1 && y <= shape.height; };
  // The 0-based row from the top of the given row.
  const auto fromTop = [&](int y) { return shape.rowsFromBottom ? shape.height - y : y - 1; };
  switch (placement.kind) {
    case StorePlacement::Kind::Fit: {
      // A picture that fits is never enlarged.
      if (shape.width <= kImageColumns && shape.height <= kImageRows) {
        return StoreImage{Window(shape, rows, 0, 0), "at full size"};
      }
      // The tighter direction decides: 4096 x 4096 gives 8 across and about 8.03 down, so the
      // larger factor yields 510 x 510.
      const double factor = std::max(static_cast<double>(shape.width) / kImageColumns, static_cast<double>(shape.height) / kImageRows);
      // The lower bound keeps a very flat or narrow picture visible: 10000 x 2 would otherwise
      // round to a height of 0.
      const int width = std::clamp(static_cast<int>(std::lround(shape.width / factor)), 1, kImageColumns);
      const int height = std::clamp(static_cast<int>(std::lround(shape.height / factor)), 1, kImageRows);
      return StoreImage{ScaledDown(shape, rows, width, height), Text("scaled down by %.2f to %d x %d", factor, width, height)};
    }
    case StorePlacement::Kind::Crop: {
      if (!onPicture(placement.x, placement.y)) return Failure{"the crop corner lies outside the image"};
      // The corner is the window's top-left pixel, or for rows counted upwards its bottom-left.
      const int top = shape.rowsFromBottom ? fromTop(placement.y) - (kImageRows - 1) : fromTop(placement.y);
      // For a picture of 1000 rows counted upwards, y = 1 is row 999 from the top, so the window
      // starts at row 490 and ends on that row.
      return StoreImage{Window(shape, rows, placement.x - 1, top),
                        "cropped at " + std::to_string(placement.x) + "," + std::to_string(placement.y)};
    }
    case StorePlacement::Kind::Center:
      if (!onPicture(placement.x, placement.y)) return Failure{"the centre lies outside the image"};
      // The chosen pixel lands at 0-based store column 256 and row 255; near an edge the window
      // reaches past the picture and that part stays 0.
      return StoreImage{Window(shape, rows, placement.x - 1 - kImageColumns / 2, fromTop(placement.y) - kImageRows / 2),
                        "centred at " + std::to_string(placement.x) + "," + std::to_string(placement.y)};
  }
  return Failure{"no placement"};
}

Outcome<StoreImage> FitToStore(const GreyImage& picture, const StorePlacement& placement) {
  // The row offset is computed in size_t so that a large picture cannot overflow an int.
  const auto width = static_cast<std::size_t>(picture.width);
  return FitRowsToStore({picture.width, picture.height, picture.rowsFromBottom}, placement,
                        [&](int row) { return picture.pixels.data() + static_cast<std::size_t>(row) * width; });
}
