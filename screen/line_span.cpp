#include "screen/line_span.h"

#include <algorithm>

namespace gfx {
namespace {

// Products of two coordinate differences need more than 64 bits when the endpoints lie far
// apart.
using Wide = __int128;

// The smallest integer not below n / d, for d > 0.
std::int64_t CeilDiv(Wide n, Wide d) {
  Wide quotient = n / d;
  if (n % d != 0 && n > 0) ++quotient;
  return static_cast<std::int64_t>(quotient);
}

struct StepRange {
  std::int64_t lo, hi;
};

// The offsets t for which start + direction * t lies in [min, max].
StepRange OffsetsInside(std::int64_t start, int direction, std::int64_t min, std::int64_t max) {
  if (direction > 0) return {min - start, max - start};
  return {start - max, start - min};
}

}  // namespace

std::optional<LineSpan> ClipLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                                 const PixelBox& box) {
  const int dirX = x2 < x1 ? -1 : 1;
  const int dirY = y2 < y1 ? -1 : 1;
  const std::int64_t lengthX = (x2 - x1) * dirX;
  const std::int64_t lengthY = (y2 - y1) * dirY;
  const bool xMajor = lengthX >= lengthY;
  const std::int64_t longer = xMajor ? lengthX : lengthY;
  const std::int64_t shorter = xMajor ? lengthY : lengthX;

  const StepRange alongX = OffsetsInside(x1, dirX, box.x1, box.x2);
  const StepRange alongY = OffsetsInside(y1, dirY, box.y1, box.y2);
  const StepRange major = xMajor ? alongX : alongY;
  StepRange minor = xMajor ? alongY : alongX;

  // The offset along the shorter axis runs from 0 at the start to `shorter` at the end.
  minor.lo = std::max<std::int64_t>(minor.lo, 0);
  minor.hi = std::min(minor.hi, shorter);
  if (minor.lo > minor.hi) return std::nullopt;

  std::int64_t first = std::max<std::int64_t>(major.lo, 0);
  std::int64_t last = std::min(major.hi, longer);
  if (shorter > 0) {
    // Step i has the offset floor((2 i shorter + longer) / (2 longer)), which is at least lo
    // from step ceil((2 lo - 1) longer / (2 shorter)) on and at most hi before step
    // ceil((2 hi + 1) longer / (2 shorter)).
    const Wide twiceShorter = Wide{2} * shorter;
    first = std::max(first, CeilDiv((Wide{2} * minor.lo - 1) * longer, twiceShorter));
    last = std::min(last, CeilDiv((Wide{2} * minor.hi + 1) * longer, twiceShorter) - 1);
  }
  if (first > last) return std::nullopt;

  LineSpan span;
  span.first = first;
  span.last = last;
  // A line of one pixel never steps; its limit only has to be non-zero.
  span.errorLimit = std::max<std::int64_t>(2 * longer, 1);
  span.errorStep = 2 * shorter;
  const Wide numerator = Wide{2} * first * shorter + longer;
  const auto offset = static_cast<std::int64_t>(numerator / span.errorLimit);
  span.error = static_cast<std::int64_t>(numerator % span.errorLimit);
  span.x = x1 + dirX * (xMajor ? first : offset);
  span.y = y1 + dirY * (xMajor ? offset : first);
  span.majorDx = xMajor ? dirX : 0;
  span.majorDy = xMajor ? 0 : dirY;
  span.minorDx = xMajor ? 0 : dirX;
  span.minorDy = xMajor ? dirY : 0;
  return span;
}

}  // namespace gfx
