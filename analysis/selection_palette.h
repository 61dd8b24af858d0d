#pragma once

#include <array>
#include <cstddef>

#include "screen/colour_canvas.h"

// The colours of the pictures that show windows over a frame or over time, one a window in the
// order given. They are taken from the palettes made to stay apart for colour-blind eyes (Okabe
// and Ito's orange, sky blue and reddish purple, Tol's green), and their hues lie at least 60
// degrees apart (41, 202, 130 and 327 degrees): no two can be mistaken for each other, nor for a
// grey. What is not a window (undefined pixels, the region, the grid, text) is drawn in neutral
// greys.
inline constexpr std::array<Rgb, 4> kWindowColours = {{
    {0xE6, 0x9F, 0x00},  // orange
    {0x56, 0xB4, 0xE9},  // sky blue
    {0x22, 0x88, 0x33},  // green
    {0xCC, 0x79, 0xA7},  // reddish purple
}};
inline constexpr std::size_t kMostColouredWindows = kWindowColours.size();

// Undefined pixels show as a checkerboard of these two greys, pixel by pixel, which no frame's
// own smooth greys look like.
inline constexpr Rgb kUndefinedDark{0x30, 0x30, 0x30}, kUndefinedLight{0x70, 0x70, 0x70};
inline constexpr Rgb kPictureBackground{0x18, 0x18, 0x18};
inline constexpr Rgb kPictureText{0xFF, 0xFF, 0xFF};
inline constexpr Rgb kBlack{0, 0, 0};

inline Rgb UndefinedColourAt(int x, int y) { return ((x + y) & 1) != 0 ? kUndefinedLight : kUndefinedDark; }
