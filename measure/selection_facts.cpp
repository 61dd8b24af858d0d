#include "measure/selection_facts.h"

#include <algorithm>
#include <span>
#include <vector>

#include "measure/bit_rows.h"
#include "measure/grid_origins.h"

namespace measure {

namespace {

// How far into a side of the region, from its start and from its end, boxes cut by the edge reach.
struct CutBands {
  std::int64_t start = 0, end = 0;
};

// The covering grid of `raster` along a side `length` pixels long, at each shift: the first box
// is cut when the shift moves it before the side's start, the last when it reaches past the end.
CutBands CoveringBands(std::int64_t length, int raster, const std::vector<bool>& shifts) {
  CutBands bands;
  for (int shift = 0; shift < raster; ++shift) {
    if (!shifts[static_cast<std::size_t>(shift)]) continue;
    if (shift > 0) bands.start = std::max(bands.start, std::min<std::int64_t>(raster - shift, length));
    const std::int64_t lastStart = -shift + (length - 1 + shift) / raster * raster;
    if (lastStart + raster > length) bands.end = std::max(bands.end, length - std::max<std::int64_t>(lastStart, 0));
  }
  return bands;
}

// The seed grid from the side's start: round-half-away((length - 1) / raster) boxes.
CutBands SeedBands(std::int64_t length, int raster) {
  const std::int64_t boxes = (2 * (length - 1) + raster) / (2 * static_cast<std::int64_t>(raster));
  if (boxes == 0) return {0, length};
  if (boxes * raster > length) return {0, length - (boxes - 1) * raster};
  if (boxes * raster < length) return {0, length - boxes * raster};
  return {};
}

// The shifts of a raster's grid along each side at the plan's origins, marked in 0 .. raster - 1.
void MarkShifts(const SeriesPlan& plan, int raster, std::vector<bool>* across, std::vector<bool>* down) {
  across->assign(static_cast<std::size_t>(raster), false);
  down->assign(static_cast<std::size_t>(raster), false);
  const auto mark = [&](std::int64_t dx, std::int64_t dy) {
    (*across)[static_cast<std::size_t>(dx % raster)] = true;
    (*down)[static_cast<std::size_t>(dy % raster)] = true;
  };
  switch (plan.origins.kind) {
    case OriginPlan::Kind::Single: mark(0, 0); break;
    case OriginPlan::Kind::Half: mark(0, 0), mark(raster / 2, raster / 2); break;
    case OriginPlan::Kind::All:
      for (int shift = 0; shift < raster; ++shift) mark(shift, shift);
      break;
    case OriginPlan::Kind::Spread:
      for (const GridOrigin& origin : SpreadOrigins(plan.origins.count, plan.rasters.front())) mark(origin.dx, origin.dy);
      break;
  }
}

}  // namespace

std::int64_t SelectedPixels(const WindowMask& mask, const Region& region) {
  const std::int64_t left = std::max(region.x1 - 1, 0), right = std::min(region.x2 - 1, mask.width() - 1);
  const int top = std::max(region.y1 - 1, 0), bottom = std::min(region.y2 - 1, mask.height() - 1);
  if (left > right) return 0;
  std::vector<std::uint64_t> row(static_cast<std::size_t>(mask.WordsPerRow()));
  std::int64_t pixels = 0;
  for (int y = top; y <= bottom; ++y) {
    std::copy(mask.Row(y), mask.Row(y) + row.size(), row.begin());
    bits::KeepSpan(row, left, right + 1);
    pixels += bits::PopCount(row);
  }
  return pixels;
}

bool SelectionInCutBoxes(const WindowMask& mask, const Region& region, const SeriesPlan& plan, int raster) {
  const std::int64_t width = static_cast<std::int64_t>(region.x2) - region.x1 + 1;
  const std::int64_t height = static_cast<std::int64_t>(region.y2) - region.y1 + 1;
  CutBands across, down;
  if (plan.grid == Grid::Seed) {
    across = SeedBands(width, raster);
    down = SeedBands(height, raster);
  } else {
    std::vector<bool> shiftsAcross, shiftsDown;
    MarkShifts(plan, raster, &shiftsAcross, &shiftsDown);
    across = CoveringBands(width, raster, shiftsAcross);
    down = CoveringBands(height, raster, shiftsDown);
  }
  // 0-based columns and rows of the region, and of its bands, within the image.
  const std::int64_t x1 = region.x1 - 1, x2 = region.x2 - 1, y1 = region.y1 - 1, y2 = region.y2 - 1;
  const std::int64_t left = std::max<std::int64_t>(x1, 0), right = std::min<std::int64_t>(x2, mask.width() - 1);
  const std::int64_t top = std::max<std::int64_t>(y1, 0), bottom = std::min<std::int64_t>(y2, mask.height() - 1);
  if (left > right) return false;
  const auto any = [&](std::span<const std::uint64_t> row, std::int64_t first, std::int64_t last) {
    first = std::max(first, left);
    last = std::min(last, right);
    return first <= last && bits::AnyInSpan(row, first, last);
  };
  for (std::int64_t y = top; y <= bottom; ++y) {
    const std::span<const std::uint64_t> row(mask.Row(static_cast<int>(y)), static_cast<std::size_t>(mask.WordsPerRow()));
    const bool cutRow = y < y1 + down.start || y > y2 - down.end;
    if (cutRow ? any(row, x1, x2) : any(row, x1, x1 + across.start - 1) || any(row, x2 - across.end + 1, x2)) return true;
  }
  return false;
}

}  // namespace measure
