#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "image/grey_image.h"
#include "platform/outcome.h"

// Bringing a grey picture of any size into the 512 x 510 store.

// Where the store's window lies on a picture. Fit: a picture larger than the store is scaled
// down to fit it, aspect kept; a smaller one is taken as it is. Crop: the window whose corner
// pixel is (x, y). Center: the window whose pixel (257, 256) is (x, y). Coordinates are the
// picture's columns and rows from 1: row 1 at the top, and the crop's corner the window's
// top-left pixel; for a picture whose rows count from the bottom (GreyImage::rowsFromBottom,
// a FITS image) row 1 at the bottom, as the image shows it, and the crop's corner the window's
// bottom-left pixel.
struct StorePlacement {
  enum class Kind { Fit, Crop, Center } kind = Kind::Fit;
  int x = 0, y = 0;
};

struct StoreImage {
  GreyImage grey;           // 512 x 510, row-major, the picture at the top-left and 0 elsewhere
  std::string placement;    // "scaled down by 8.00 to 512 x 512", "window at (100, 200)", ...
};

// Scaling down averages the picture's levels over each store pixel's area (fractions of pixels
// weighted by how much of them it covers), rounded half away from zero. The factor is the
// larger of width / 512 and height / 510; the scaled picture is round(width / factor) x
// round(height / factor). A window's pixels that lie outside the picture are 0; its corner
// (Crop) or centre (Center) must lie on the picture, else it fails.
Outcome<StoreImage> FitToStore(const GreyImage& picture, const StorePlacement& placement);

// The size of a picture, and how its rows count (GreyImage::rowsFromBottom).
struct PictureShape {
  int width = 0;
  int height = 0;
  bool rowsFromBottom = false;
};

// The levels of the picture's row (0-based, 0 at the top), `width` of them; the pointer need
// stay valid only until the next call.
using PictureRows = std::function<const std::uint8_t*(int row)>;

// FitToStore for a picture given row by row, each row asked for at most once, from the top
// down, and only the rows that the store shows: so that a picture need never be held whole.
Outcome<StoreImage> FitRowsToStore(const PictureShape& shape, const StorePlacement& placement, const PictureRows& rows);
