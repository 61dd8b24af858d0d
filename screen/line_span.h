#pragma once

#include <cstdint>
#include <optional>

// The part of a one-pixel line that falls inside a rectangle, found in integer arithmetic so
// that a line with far-away endpoints costs only the pixels it shows.
namespace gfx {

// An inclusive rectangle of pixels. 64-bit, so that translated and far-away points never
// overflow.
struct PixelBox {
  std::int64_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

// The steps of the line from (x1, y1) to (x2, y2) whose pixels lie inside a box. Step i of the
// line moves i pixels from the start along the longer axis and floor(i * shorter / longer + 1/2)
// pixels along the shorter one. A walk starts at step `first`, pixel (x, y); each further step
// moves by (majorDx, majorDy), adds `errorStep` to `error` and, when `error` reaches
// `errorLimit`, subtracts `errorLimit` and also moves by (minorDx, minorDy). Every step from
// `first` to `last` lies inside the box.
struct LineSpan {
  std::int64_t first = 0, last = 0;
  std::int64_t x = 0, y = 0;
  int majorDx = 0, majorDy = 0, minorDx = 0, minorDy = 0;
  std::int64_t error = 0, errorStep = 0, errorLimit = 1;
};

// The span of the line inside the box, or nothing when no pixel of the line lies inside it.
std::optional<LineSpan> ClipLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                                 const PixelBox& box);

}  // namespace gfx
