#include "measure/box_counter.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <vector>

#include "measure/bit_rows.h"

namespace measure {

namespace {

// One axis of a grid: box k (0 <= k < boxes) covers the 0-based positions start + k * step ..
// start + k * step + step - 1, of which only those in clipFirst..clipLast hold pixels that count.
struct Axis {
  std::int64_t start = 0;
  int step = 1;
  std::int64_t boxes = 0;
  std::int64_t clipFirst = 0, clipLast = -1;
};

// The number of boxes of one band row that hold a set bit, the band holding bit k * raster + b
// for offset b of box k, and nothing past its last box. `starts` has the bit of each box's first
// position set, for rasters below 64.
std::int64_t OccupiedInBand(std::span<std::uint64_t> band, std::int64_t boxes, int raster,
                            std::span<const std::uint64_t> starts) {
  if (raster == 1) return bits::PopCount(band);
  if (raster < 64) {
    bits::SpreadBack(band, raster);
    return bits::PopCountOfBoth(band, starts);
  }
  std::int64_t count = 0;
  for (std::int64_t k = 0; k < boxes; ++k) count += bits::AnyInSpan(band, k * raster, k * raster + raster - 1);
  return count;
}

// The occupied boxes of the grid whose columns are box columns firstColumn..endColumn - 1 of
// `across` and whose rows are all those of `down`. Each box row is one band: the mask rows it
// covers are ORed together, cut to the clip range, moved so that the first box starts at bit 0
// (when it does not already), and the boxes are read off the band.
std::int64_t CountGrid(const WindowMask& mask, const Axis& across, const Axis& down, std::int64_t firstColumn,
                       std::int64_t endColumn) {
  const int raster = across.step;
  if (firstColumn >= endColumn || down.boxes <= 0) return 0;
  const std::int64_t boxes = endColumn - firstColumn;
  const std::int64_t bandStart = across.start + firstColumn * raster;
  const std::int64_t bandBits = boxes * raster;
  const std::int64_t first = std::max(across.clipFirst, bandStart);
  const std::int64_t last = std::min(across.clipLast, bandStart + bandBits - 1);
  if (first > last) return 0;

  const std::int64_t firstWord = first / 64;
  const std::size_t rowWords = static_cast<std::size_t>(last / 64 - firstWord + 1);
  const std::size_t bandWords = static_cast<std::size_t>((bandBits + 63) / 64);
  const std::uint64_t headMask = ~std::uint64_t{0} << (first % 64);
  const std::uint64_t tailMask = bits::SpanMask(0, static_cast<int>(last % 64));
  // With the band starting at a word's first bit the ORed rows are the band already; the words
  // past the rows stay 0.
  const std::int64_t shift = bandStart - firstWord * 64;
  std::vector<std::uint64_t> rows(std::max(rowWords, bandWords));
  std::vector<std::uint64_t> moved(shift == 0 ? 0 : bandWords);
  const std::span<std::uint64_t> band = shift == 0 ? std::span(rows.data(), bandWords) : std::span(moved);
  std::vector<std::uint64_t> starts;
  if (raster > 1 && raster < 64) {
    starts.assign(bandWords, 0);
    for (std::int64_t k = 0; k < boxes; ++k) starts[(k * raster) / 64] |= std::uint64_t{1} << ((k * raster) % 64);
  }

  std::int64_t count = 0;
  for (std::int64_t j = 0; j < down.boxes; ++j) {
    const std::int64_t top = std::max(down.start + j * raster, down.clipFirst);
    const std::int64_t bottom = std::min(down.start + j * raster + raster - 1, down.clipLast);
    if (top > bottom) continue;
    const std::uint64_t* source = mask.Row(static_cast<int>(top)) + firstWord;
    std::copy(source, source + rowWords, rows.data());
    for (std::int64_t y = top + 1; y <= bottom; ++y) {
      source = mask.Row(static_cast<int>(y)) + firstWord;
      for (std::size_t w = 0; w < rowWords; ++w) rows[w] |= source[w];
    }
    rows[0] &= headMask;
    rows[rowWords - 1] &= tailMask;
    if (shift != 0) bits::CopyBitsFrom(std::span(rows.data(), rowWords), shift, band);
    count += OccupiedInBand(band, boxes, raster, starts);
  }
  return count;
}

// The number of boxes along one side of the seed grid: round-half-away(difference / raster),
// in integers.
std::int64_t SeedBoxesAlong(int first, int last, int raster) {
  assert(last >= first && raster >= 1);
  const std::int64_t difference = static_cast<std::int64_t>(last) - first;
  return (2 * difference + raster) / (2 * static_cast<std::int64_t>(raster));
}

Axis SeedAxis(int first, int last, int raster, int imageSize) {
  return {static_cast<std::int64_t>(first) - 1, raster, SeedBoxesAlong(first, last, raster), 0, imageSize - 1};
}

// The covering axis: boxes from first - shift on, as many as reach last, cut to the region.
Axis CoveringAxis(int first, int last, int raster, int shift, int imageSize) {
  assert(last >= first && raster >= 1 && shift >= 0 && shift < raster);
  const std::int64_t start = static_cast<std::int64_t>(first) - 1 - shift;
  const std::int64_t boxes = (static_cast<std::int64_t>(last) - 1 - start) / raster + 1;
  return {start, raster, boxes, std::max<std::int64_t>(first - 1, 0), std::min<std::int64_t>(last - 1, imageSize - 1)};
}

}  // namespace

SeedGrid SeedGridFor(const Region& region, int raster) {
  return {static_cast<int>(SeedBoxesAlong(region.x1, region.x2, raster)),
          static_cast<int>(SeedBoxesAlong(region.y1, region.y2, raster))};
}

std::int64_t CountSeedBoxes(const WindowMask& mask, const Region& region, int raster) {
  return CountSeedBoxColumns(mask, region, raster, 0, SeedGridFor(region, raster).columns);
}

std::int64_t CountSeedBoxColumns(const WindowMask& mask, const Region& region, int raster, int firstColumn,
                                 int endColumn) {
  const Axis across = SeedAxis(region.x1, region.x2, raster, mask.width());
  const Axis down = SeedAxis(region.y1, region.y2, raster, mask.height());
  assert(0 <= firstColumn && firstColumn <= endColumn && endColumn <= across.boxes);
  return CountGrid(mask, across, down, firstColumn, endColumn);
}

std::int64_t CountCoveringBoxes(const WindowMask& mask, const Region& region, int raster, int dx, int dy) {
  const Axis across = CoveringAxis(region.x1, region.x2, raster, dx, mask.width());
  const Axis down = CoveringAxis(region.y1, region.y2, raster, dy, mask.height());
  return CountGrid(mask, across, down, 0, across.boxes);
}

std::int64_t CountWholeBoxes(const WindowMask& mask, const Region& region, int raster, int dx, int dy) {
  assert(raster >= 1 && dx >= 0 && dx < raster && dy >= 0 && dy < raster);
  // Along a side, the first whole box starts at the first box edge inside it.
  const auto whole = [raster](int first, int last, int shift, int* from, int* to) {
    const std::int64_t start = static_cast<std::int64_t>(first) + (raster - shift) % raster;
    const std::int64_t boxes = (static_cast<std::int64_t>(last) - start + 1) / raster;
    if (boxes <= 0) return false;
    *from = static_cast<int>(start);
    *to = static_cast<int>(start + boxes * raster - 1);
    return true;
  };
  Region inside;
  if (!whole(region.x1, region.x2, dx, &inside.x1, &inside.x2) || !whole(region.y1, region.y2, dy, &inside.y1, &inside.y2))
    return 0;
  return CountCoveringBoxes(mask, inside, raster, 0, 0);
}

std::int64_t CountBoxesOf(Boxes boxes, const WindowMask& mask, const Region& region, int raster, int dx, int dy) {
  return boxes == Boxes::Whole ? CountWholeBoxes(mask, region, raster, dx, dy)
                               : CountCoveringBoxes(mask, region, raster, dx, dy);
}

}  // namespace measure
