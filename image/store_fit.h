#pragma once

#include <optional>
#include <string>

#include "image/grey_image.h"

// Bringing a grey picture of any size into the 512 x 510 store.

// Where the store's window lies on a picture. Fit: a picture larger than the store is scaled
// down to fit it, aspect kept; a smaller one is taken as it is. Crop: the window whose top-left
// pixel is (x, y). Center: the window whose pixel (257, 256) is (x, y). Coordinates are the
// picture's columns and rows from 1, row 1 at the top.
struct StorePlacement {
  enum class Kind { Fit, Crop, Center } kind = Kind::Fit;
  int x = 0, y = 0;
};

struct StoreImage {
  GreyImage grey;           // 512 x 510, row-major, the picture at the top-left and 0 elsewhere
  std::string placement;    // "scaled down by 8.00 to 512 x 512", "window at (100, 200)", ...
};

struct StoreFitOutcome {
  std::optional<StoreImage> image;
  std::string error;  // a window that lies outside the picture
};

// Scaling down averages the picture's levels over each store pixel's area (fractions of pixels
// weighted by how much of them it covers), rounded half away from zero. The factor is the
// larger of width / 512 and height / 510; the scaled picture is round(width / factor) x
// round(height / factor). A window's pixels that lie outside the picture are 0; its corner
// (Crop) or centre (Center) must lie on the picture.
StoreFitOutcome FitToStore(const GreyImage& picture, const StorePlacement& placement);
