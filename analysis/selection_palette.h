#pragma once

#include <array>
#include <cstddef>

#include "core/window_colours.h"
#include "screen/colour_canvas.h"

// The colours of the pictures that show windows over a frame or over time: each window's from
// core/window_colours.h; what is not a window (undefined pixels, the region, the grid, text) in
// neutral greys.
inline constexpr std::array<Rgb, kWindowColourTable.size()> kWindowColours = [] {
  std::array<Rgb, kWindowColourTable.size()> colours{};
  for (std::size_t k = 0; k < colours.size(); ++k)
    colours[k] = {kWindowColourTable[k].r, kWindowColourTable[k].g, kWindowColourTable[k].b};
  return colours;
}();
inline constexpr std::size_t kMostColouredWindows = kWindowColours.size();

// Undefined pixels show as a checkerboard of these two greys, pixel by pixel, which no frame's
// own smooth greys look like.
inline constexpr Rgb kUndefinedDark{0x30, 0x30, 0x30}, kUndefinedLight{0x70, 0x70, 0x70};
inline constexpr Rgb kPictureBackground{0x18, 0x18, 0x18};
inline constexpr Rgb kPictureText{0xFF, 0xFF, 0xFF};
inline constexpr Rgb kBlack{0, 0, 0};

inline Rgb UndefinedColourAt(int x, int y) { return ((x + y) & 1) != 0 ? kUndefinedLight : kUndefinedDark; }
