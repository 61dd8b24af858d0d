#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/box_counter.h"
#include "screen/colour_canvas.h"

// The picture of what a count selected: the frame in its own grey levels, each window's selected
// pixels of the region in the window's colour (selection_palette.h; where windows overlap, the
// first one's), undefined pixels as a checkerboard of greys, the region outlined by a dashed
// black and white line just outside it, the occupied boxes of one raster outlined in white,
// axes, a compass where north is not up, and a legend below. The frame is never resampled: it is
// shown pixel for pixel, or shrunk by a whole factor, each picture pixel standing for a square of
// frame pixels: the mean of their defined grey levels, a window's colour where one of its
// selected pixels in the region lies there, and undefined only where all of them are.

// A window shown: its selected pixels (the frame's size, rows from the top) and its legend line.
struct OverlayWindow {
  const measure::WindowMask* selection = nullptr;
  std::string legend;
};

// The values along an axis of the shown frame: value = first + step * p at the centre of frame
// pixel p (0-based, as shown: across from the left, down from the top), in `unit`.
struct OverlayAxis {
  double first = 1, step = 1;
  std::string unit = "px";
};

// A direction in the shown frame: x to the right, y down.
struct PictureDirection {
  double x = 0, y = -1;
};

struct OverlayPicture {
  int width = 0, height = 0;  // the frame, rows from the top
  // The grey levels of row `row` of the frame (0 at the top), `width` of them, into `levels`.
  std::function<void(int row, std::uint8_t* levels)> greyRow;
  const measure::WindowMask* defined = nullptr;  // the defined pixels; none: every pixel is
  measure::Region region;                        // 1-based, rows from the top
  std::vector<OverlayWindow> windows;            // at most kMostColouredWindows
  std::vector<measure::Region> boxes;            // outlined, 1-based, rows from the top
  // The frame shown turned half round (each axis reversed), so that north is up.
  bool turnedHalf = false;
  int scale = 1;  // frame pixels per picture pixel along a side
  OverlayAxis across, down;
  // Where north and east point in the shown frame, when they are known and north is not up.
  std::optional<PictureDirection> north, east;
  std::vector<std::string> title;  // the legend's first lines
  std::vector<std::string> notes;  // its last lines
};

// Where the frame lies on the picture: the picture pixel of shown frame pixel (0, 0), and the
// size of the frame as shown (after the scale).
struct OverlayPlacement {
  int left = 0, top = 0;
  int width = 0, height = 0;
};

// The scale at which a frame is shown when none is asked for: 1 up to 2048 pixels a side, else
// the smallest whole factor that brings the longer side to 2048 or below.
int DefaultOverlayScale(int width, int height);

// Where DrawSelectionOverlay puts the frame of `picture`.
OverlayPlacement PlacementOf(const OverlayPicture& picture);

ColourCanvas DrawSelectionOverlay(const OverlayPicture& picture);
