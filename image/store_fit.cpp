#include "image/store_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "image/image_store.h"

namespace {

GreyImage EmptyStore() {
  return {kImageColumns, kImageRows, std::vector<std::uint8_t>(static_cast<std::size_t>(kImageColumns) * kImageRows)};
}

std::uint8_t At(const GreyImage& picture, int column, int row) {
  return picture.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(column)];
}

// The picture's pixels from (left, top), 0-based, copied to the store's top-left corner; those
// outside the picture stay 0.
GreyImage Window(const GreyImage& picture, int left, int top) {
  GreyImage store = EmptyStore();
  for (int row = 0; row < kImageRows; ++row) {
    const int y = top + row;
    if (y < 0 || y >= picture.height) continue;
    for (int column = 0; column < kImageColumns; ++column) {
      const int x = left + column;
      if (x >= 0 && x < picture.width) store.pixels[static_cast<std::size_t>(row) * kImageColumns + column] = At(picture, x, y);
    }
  }
  return store;
}

// For each of `count` output cells along an axis of `length` pixels: the pixels it covers and
// how much of each, a cell being length / count pixels long.
struct Cover {
  int first;
  std::vector<double> weights;
};

std::vector<Cover> Covers(int length, int count) {
  const double step = static_cast<double>(length) / count;
  std::vector<Cover> covers(static_cast<std::size_t>(count));
  for (int cell = 0; cell < count; ++cell) {
    const double start = cell * step, end = cell == count - 1 ? length : (cell + 1) * step;
    Cover& cover = covers[static_cast<std::size_t>(cell)];
    cover.first = static_cast<int>(std::floor(start));
    for (int pixel = cover.first; pixel < length && pixel < end; ++pixel)
      cover.weights.push_back(std::min<double>(end, pixel + 1) - std::max<double>(start, pixel));
  }
  return covers;
}

// The picture averaged down to width x height, by area.
GreyImage ScaledDown(const GreyImage& picture, int width, int height) {
  const std::vector<Cover> across = Covers(picture.width, width), down = Covers(picture.height, height);
  const double cellArea = static_cast<double>(picture.width) / width * (static_cast<double>(picture.height) / height);
  // Sums along each row first, then down the columns.
  std::vector<double> rowSums(static_cast<std::size_t>(picture.height) * width);
  for (int y = 0; y < picture.height; ++y)
    for (int cell = 0; cell < width; ++cell) {
      const Cover& cover = across[static_cast<std::size_t>(cell)];
      double sum = 0;
      for (std::size_t k = 0; k < cover.weights.size(); ++k) sum += cover.weights[k] * At(picture, cover.first + static_cast<int>(k), y);
      rowSums[static_cast<std::size_t>(y) * width + cell] = sum;
    }
  GreyImage store = EmptyStore();
  for (int cellY = 0; cellY < height; ++cellY) {
    const Cover& cover = down[static_cast<std::size_t>(cellY)];
    for (int cellX = 0; cellX < width; ++cellX) {
      double sum = 0;
      for (std::size_t k = 0; k < cover.weights.size(); ++k)
        sum += cover.weights[k] * rowSums[static_cast<std::size_t>(cover.first + static_cast<int>(k)) * width + cellX];
      const double level = std::round(sum / cellArea);
      store.pixels[static_cast<std::size_t>(cellY) * kImageColumns + cellX] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
    }
  }
  return store;
}

std::string Text(const char* format, double a, int b = 0, int c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

StoreFitOutcome FitToStore(const GreyImage& picture, const StorePlacement& placement) {
  StoreFitOutcome outcome;
  const auto onPicture = [&](int x, int y) { return x >= 1 && x <= picture.width && y >= 1 && y <= picture.height; };
  switch (placement.kind) {
    case StorePlacement::Kind::Fit: {
      if (picture.width <= kImageColumns && picture.height <= kImageRows) {
        outcome.image = StoreImage{Window(picture, 0, 0), "at full size"};
        break;
      }
      const double factor = std::max(static_cast<double>(picture.width) / kImageColumns, static_cast<double>(picture.height) / kImageRows);
      const int width = std::clamp(static_cast<int>(std::lround(picture.width / factor)), 1, kImageColumns);
      const int height = std::clamp(static_cast<int>(std::lround(picture.height / factor)), 1, kImageRows);
      outcome.image = StoreImage{ScaledDown(picture, width, height), Text("scaled down by %.2f to %d x %d", factor, width, height)};
      break;
    }
    case StorePlacement::Kind::Crop:
      if (!onPicture(placement.x, placement.y)) {
        outcome.error = "the crop corner lies outside the image";
        break;
      }
      outcome.image = StoreImage{Window(picture, placement.x - 1, placement.y - 1),
                                 "cropped at " + std::to_string(placement.x) + "," + std::to_string(placement.y)};
      break;
    case StorePlacement::Kind::Center:
      if (!onPicture(placement.x, placement.y)) {
        outcome.error = "the centre lies outside the image";
        break;
      }
      outcome.image = StoreImage{Window(picture, placement.x - 1 - kImageColumns / 2, placement.y - 1 - kImageRows / 2),
                                 "centred at " + std::to_string(placement.x) + "," + std::to_string(placement.y)};
      break;
  }
  return outcome;
}
