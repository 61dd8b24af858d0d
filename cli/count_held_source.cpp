#include "cli/count_held_source.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr bool kMachineIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

const std::byte* SampleAt(const SampleView& view, int column, int row) {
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
  const bool swapped = size > 1 && view.bigEndian != kMachineIsBigEndian;
  const std::size_t rowBytes = static_cast<std::size_t>(view.width) * size;
  for (int row = 0; row < view.height; ++row) {
    std::byte* out = plane.samples.data() + row * rowBytes;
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

}  // namespace

CountSource HeldCountSource(const SampleView& samples, bool rowsFromBottom, const std::string& header,
                            const GreyMapping& mapping) {
  CountSource source;
  source.samples = PackedPlane(samples, rowsFromBottom);
  MappedGrey mapped = MapToGrey(*source.samples, mapping);
  source.grey = std::move(mapped.grey);
  source.rowsFromBottom = rowsFromBottom;
  source.undefined = mapped.undefined;
  source.coordinates = SolarCoordinates(header);
  return source;
}

CountSource HeldSelectionSource(const SampleView& selection, bool rowsFromBottom) {
  GreyImage grey;
  grey.width = selection.width;
  grey.height = selection.height;
  grey.rowsFromBottom = rowsFromBottom;
  grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
  std::uint8_t* level = grey.pixels.data();
  for (int row = 0; row < grey.height; ++row)
    for (int column = 0; column < grey.width; ++column, ++level)
      *level = *SampleAt(selection, column, row) != std::byte{0} ? kSelectedWindow.high : 0;
  CountSource source;
  source.grey = std::move(grey);
  source.rowsFromBottom = rowsFromBottom;
  return source;
}
