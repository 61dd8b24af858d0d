#pragma once

#include <array>
#include <cstdint>

// How many pixels of the image store's Region have each brightness value 0..255: every pixel
// of the Region at full resolution, whatever the FilterWindow.
using LevelHistogram = std::array<std::int64_t, 256>;
LevelHistogram RegionHistogram();
