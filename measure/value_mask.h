#pragma once

#include <cstdint>
#include <optional>

#include "core/sample_view.h"
#include "measure/box_counter.h"

// Masks chosen by the physical values of an image's samples (zero + scale * stored, in double
// precision) rather than by the 8-bit grey levels shown on the screen: thresholds in the data's
// own units, such as |B| of at least 50 G in a magnetogram.
namespace measure {

// The physical values low..high, both included; an empty side is open ("at least low", "at most
// high", or every value). With `absolute` the window holds the pixels whose |value| lies in it.
struct ValueWindow {
  std::optional<double> low;
  std::optional<double> high;
  bool absolute = false;
};

// The pixels whose physical value lies in the window. Undefined pixels never do.
WindowMask ValueMask(const SampleView& samples, const ValueWindow& window);

// The pixels of integer samples (U8, I16, U16, I32) whose stored value lies in first..last, the
// blank value left out: a window turned into a run of stored values by its caller.
WindowMask StoredRunMask(const SampleView& samples, std::int64_t first, std::int64_t last);

// The defined pixels.
WindowMask DefinedMask(const SampleView& samples);

// The pixels both masks (of one size) hold: a grey window cut to the defined pixels, say.
WindowMask Intersection(const WindowMask& a, const WindowMask& b);

// The pixels of the region, as far as it lies in the image, that `defined` does not hold.
std::int64_t CountUndefined(const WindowMask& defined, const Region& region);

}  // namespace measure
