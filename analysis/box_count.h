#pragma once

#include <cstdint>
#include <functional>

#include "measure/box_counter.h"

// Box counting over the Region of the image store, for the V command.

// The grid of square boxes of side `raster` laid over the Region: the seed grid of the counting
// core (box_counter.h), whose last boxes may reach past the Region and the image.
using BoxGrid = measure::SeedGrid;

// The grid for a raster of at least 1 over the current Region.
BoxGrid BoxGridFor(int raster);

// The store's pixels inside the FilterWindow, made once for the counts of a measurement.
measure::WindowMask FilterWindowMask();

// The number of boxes of the grid for `raster` (at least 1) that hold at least one image pixel
// inside the FilterWindow; pixels beyond the image never count. While it counts, the status line
// shows "Pocitam" as the flicker of the box-by-box count would have left it (see
// counting_status.h) whenever the screen is shown, and it is empty when the count returns.
std::int32_t CountBoxes(int raster);
std::int32_t CountBoxes(const measure::WindowMask& mask, int raster);

// The count runs in slices of box columns; after each slice the status line is brought up to
// date and `present` is called with the number of box columns counted so far. CountBoxes calls
// the platform's present-when-due there; a test may look at the screen instead.
using CountingPresent = std::function<void(int columnsDone)>;
std::int32_t CountBoxes(const measure::WindowMask& mask, int raster, const CountingPresent& present);
