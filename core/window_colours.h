#pragma once

#include <array>
#include <cstdint>

// The colours that tell the windows of a measurement apart in every picture of them (the
// command line's overlay and D over time, the Python package's plots), one a window in the order
// given. They are taken from the palettes made to stay apart for colour-blind eyes (Okabe and
// Ito's orange, sky blue and reddish purple, Tol's green), and their hues lie at least 60 degrees
// apart (41, 202, 130 and 327 degrees): no two can be mistaken for each other, nor for a grey.
struct WindowColour {
  std::uint8_t r = 0, g = 0, b = 0;
};

inline constexpr std::array<WindowColour, 4> kWindowColourTable = {{
    {0xE6, 0x9F, 0x00},  // orange
    {0x56, 0xB4, 0xE9},  // sky blue
    {0x22, 0x88, 0x33},  // green
    {0xCC, 0x79, 0xA7},  // reddish purple
}};
