#include "count/selection_mask.h"

#include <cassert>

#include "measure/value_mask.h"

std::optional<measure::WindowMask> DefinedPixelsOf(const CountSource& source) {
  if (source.undefined == 0) return std::nullopt;
  return measure::DefinedMask(source.Samples());
}

std::vector<std::uint8_t> SelectionMaskOf(const CountSource& source, const std::vector<CountedImage>& windows) {
  assert(!windows.empty() && windows.size() <= kMostMaskWindows);
  const int width = source.width, height = source.height;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // The counted region is shown in the source's numbering; turning the rows round again gives
  // the picture's.
  const measure::Region r = RegionInSource(windows.front().region, source);
  const std::optional<measure::WindowMask> defined = DefinedPixelsOf(source);
  for (int y = r.y1 - 1; y < r.y2; ++y) {
    std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t k = 0; k < windows.size(); ++k) {
      const measure::WindowMask& selected = *windows[k].selection;
      const auto bit = static_cast<std::uint8_t>(1u << k);
      for (int x = r.x1 - 1; x < r.x2; ++x)
        if (selected.InWindow(x, y)) row[x] |= bit;
    }
    if (defined)
      for (int x = r.x1 - 1; x < r.x2; ++x)
        if (!defined->InWindow(x, y)) row[x] = kMaskUndefined;
  }
  return mask;
}
