/*
 * Builds a count source from samples that already lie in memory. If a window needs grey levels,
 * the samples are copied into a packed plane and mapped; otherwise the source only refers to the
 * caller's samples and records their size.
 */
#include "cli/count_held_source.h"

#include <algorithm>
#include <cstring>
#include <variant>

namespace {

constexpr bool kMachineIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

const std::byte* SampleAt(const SampleView& view, int column, int row) {
  // Both strides count bytes, not samples, because `data` points to bytes.
  return view.data + row * view.rowStride + column * view.columnStride;
}

// The view's samples packed row after row in the machine's byte order, as the grey mapping takes
// a plane.
SamplePlane PackedPlane(const SampleView& view, bool rowsFromBottom) {
  SamplePlane plane = SamplePlane::Zeroed(view.type, view.width, view.height, "");
  plane.scale = view.scale;
  plane.zero = view.zero;
  plane.blank = view.blank;
  plane.rowsFromBottom = rowsFromBottom;
  const int size = SampleBytes(view.type);
  // Samples of a single byte have no byte order and are never swapped.
  const bool swapped = size > 1 && view.bigEndian != kMachineIsBigEndian;
  const std::size_t rowBytes = static_cast<std::size_t>(view.width) * size;
  for (int row = 0; row < view.height; ++row) {
    std::byte* out = plane.samples.data() + row * rowBytes;
    // A row whose samples lie side by side in the right order is copied whole: 100 samples of 2
    // bytes at a column stride of 2 make one copy of 200 bytes. Rows may still have gaps between
    // them, so the copy goes row by row.
    if (view.columnStride == size && !swapped) {
      std::memcpy(out, SampleAt(view, 0, row), rowBytes);
      continue;
    }
    for (int column = 0; column < view.width; ++column, out += size) {
      const std::byte* sample = SampleAt(view, column, row);
      if (swapped) std::reverse_copy(sample, sample + size, out);
      else std::memcpy(out, sample, static_cast<std::size_t>(size));
    }
  }
  return plane;
}

bool ReadsGreyLevels(const CountOptions& options) {
  return std::any_of(options.windows.begin(), options.windows.end(),
                     [](const CountWindow& window) { return !ReadsSamples(window); });
}

std::int64_t UndefinedOf(const SampleView& samples) {
  // Whole-number samples without a blank value can't be undefined, so no mask is built for them.
  if (!IsRealSample(samples.type) && !samples.blank) return 0;
  return measure::CountUndefined(measure::DefinedMask(samples), {1, 1, samples.width, samples.height});
}

}  // namespace

CountSource HeldCountSource(const SampleView& samples, bool rowsFromBottom, const std::string& header,
                            const CountOptions& options) {
  CountSource source;
  source.rowsFromBottom = rowsFromBottom;
  source.coordinates = SolarCoordinates(header);
  // One grey window among several is enough to take this branch. The plane has to be stored first,
  // because the mapping reads it from the source.
  if (ReadsGreyLevels(options)) {
    source.samples = PackedPlane(samples, rowsFromBottom);
    MappedGrey mapped = MapToGrey(*source.samples, options.mapping);
    source.grey = std::move(mapped.grey);
    source.undefined = mapped.undefined;
  } else {
    source.heldSamples = samples;
    // No grey levels are filled in here; `grey` carries just the size and the row order.
    source.grey.width = samples.width;
    source.grey.height = samples.height;
    source.grey.rowsFromBottom = rowsFromBottom;
    source.undefined = UndefinedOf(samples);
  }
  return source;
}
