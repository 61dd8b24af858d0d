#pragma once

#include <cstdint>
#include <vector>

// A grey picture of any size: `width` x `height` brightness levels 0..255, row by row from the
// top, `width` levels to a row.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  // The source counts its rows from the bottom (a FITS image, shown with its first row at the
  // bottom): positions a user gives in the source's own pixel coordinates count so too.
  bool rowsFromBottom = false;
};
