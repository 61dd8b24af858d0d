#include "measure/all_origins.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>
#include <vector>

#include "measure/bit_rows.h"

namespace measure {

namespace {

// a mod m in 0..m - 1 for any sign of a.
std::int64_t Modulo(std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; }

// For each byte value, eight byte lanes holding its bits, lowest bit in the first lane, so that
// one 64-bit addition adds eight bits of a mask row to eight byte counters.
const std::array<std::uint64_t, 256>& ByteLanes() {
  static const std::array<std::uint64_t, 256> lanes = [] {
    std::array<std::uint64_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
      std::uint8_t bytes[8];
      for (int b = 0; b < 8; ++b) bytes[b] = static_cast<std::uint8_t>((value >> b) & 1);
      std::memcpy(&table[value], bytes, 8);
    }
    return table;
  }();
  return lanes;
}

// Adds the bits of a row to byte counters, one counter a bit position.
void AddBits(std::span<const std::uint64_t> row, std::uint8_t* counters) {
  const auto& lanes = ByteLanes();
  for (std::size_t w = 0; w < row.size(); ++w) {
    const std::uint64_t word = row[w];
    if (word == 0) continue;
    for (int z = 0; z < 8; ++z) {
      std::uint8_t* at = counters + 64 * w + 8 * z;
      std::uint64_t sums;
      std::memcpy(&sums, at, 8);
      sums += lanes[(word >> (8 * z)) & 0xFF];
      std::memcpy(at, &sums, 8);
    }
  }
}

// The counts of the covering grid of bx x by boxes over the region at every shift (sx, sy),
// 0 <= sx < bx, 0 <= sy < by, at index sy * bx + sx. Box (k, j) of shift (sx, sy) has its corner at
// column x1 - sx + k bx and row y1 - sy + j by (0-based below), and is occupied when the bx x by
// rectangle from its corner holds a region pixel in the window. So the occupied-rectangle plane
// D(p, q) = "the rectangle from (p, q) holds such a pixel", made by spreading the region's mask
// back by bx - 1 along rows and by - 1 along columns, gives every shift's count at once:
// count(sx, sy) is the number of set points of D with p = x1 - sx modulo bx and q = y1 - sy modulo
// by. Those points are summed in byte counters, one per column and row class, flushed before they
// can overflow. For whole boxes only the corners of rectangles inside the region are taken:
// x1 <= p <= x2 - bx + 1 and y1 <= q <= y2 - by + 1.
std::vector<std::int64_t> CountAllShifts(const WindowMask& mask, const Region& region, int bx, int by, Boxes boxes) {
  assert(bx >= 1 && by >= 1 && region.x1 <= region.x2 && region.y1 <= region.y2);
  std::vector<std::int64_t> counts(static_cast<std::size_t>(bx) * static_cast<std::size_t>(by), 0);
  const std::int64_t x1 = region.x1 - 1, y1 = region.y1 - 1;
  const std::int64_t left = std::max<std::int64_t>(x1, 0), right = std::min<std::int64_t>(region.x2 - 1, mask.width() - 1);
  const std::int64_t top = std::max<std::int64_t>(y1, 0), bottom = std::min<std::int64_t>(region.y2 - 1, mask.height() - 1);
  if (left > right || top > bottom) return counts;

  // The plane covers the corners (p0 + u, q0 + v) of every rectangle that can touch the region's
  // part inside the image.
  const std::int64_t p0 = left - bx + 1, q0 = top - by + 1;
  const std::int64_t planeWidth = right - left + bx, planeHeight = bottom - top + by;
  const std::size_t words = static_cast<std::size_t>((planeWidth + 63) / 64);
  std::vector<std::uint64_t> plane(words * static_cast<std::size_t>(planeHeight));
  const auto planeRow = [&](std::int64_t v) { return std::span(plane.data() + static_cast<std::size_t>(v) * words, words); };

  for (std::int64_t v = by - 1; v < planeHeight; ++v) {
    const std::span<const std::uint64_t> source(mask.Row(static_cast<int>(q0 + v)), static_cast<std::size_t>(mask.WordsPerRow()));
    const std::span<std::uint64_t> row = planeRow(v);
    bits::CopyBitsFrom(source, p0, row);
    bits::KeepSpan(row, bx - 1, bx - 1 + right - left + 1);
    bits::SpreadBack(row, bx);
    if (boxes == Boxes::Whole) bits::KeepSpan(row, std::max<std::int64_t>(x1 - p0, 0), std::max<std::int64_t>(region.x2 - bx + 1 - p0, 0));
  }
  // The rows of the plane whose corners are counted.
  const std::int64_t firstCorner = boxes == Boxes::Whole ? y1 - q0 : 0;
  const std::int64_t endCorner = boxes == Boxes::Whole ? region.y2 - by + 1 - q0 : planeHeight;

  // Spreads back along columns by doubling, as SpreadBack does along a row.
  const auto orRowsAfter = [&](std::int64_t shift) {
    for (std::int64_t v = 0; v + shift < planeHeight; ++v) {
      const std::span<std::uint64_t> row = planeRow(v), later = planeRow(v + shift);
      for (std::size_t w = 0; w < words; ++w) row[w] |= later[w];
    }
  };
  std::int64_t covered = 1;
  while (covered * 2 <= by) {
    orRowsAfter(covered);
    covered *= 2;
  }
  if (covered < by) orRowsAfter(by - covered);

  const std::size_t counterRow = words * 64;
  std::vector<std::uint8_t> counters(counterRow * static_cast<std::size_t>(by), 0);
  // The shift sx of each plane column u: p0 + u = x1 - sx modulo bx.
  std::vector<std::int32_t> sxOf(static_cast<std::size_t>(planeWidth));
  for (std::int64_t u = 0; u < planeWidth; ++u) sxOf[static_cast<std::size_t>(u)] = static_cast<std::int32_t>(Modulo(x1 - p0 - u, bx));
  const auto flush = [&] {
    for (std::int64_t sy = 0; sy < by; ++sy) {
      std::uint8_t* row = counters.data() + static_cast<std::size_t>(sy) * counterRow;
      std::int64_t* target = counts.data() + sy * bx;
      for (std::int64_t u = 0; u < planeWidth; ++u) target[sxOf[static_cast<std::size_t>(u)]] += row[u];
      std::fill(row, row + counterRow, 0);
    }
  };
  // Each class of rows gets one row in every by, so 255 by rows fill no byte counter past 255.
  std::int64_t rowsSinceFlush = 0;
  for (std::int64_t v = std::max<std::int64_t>(firstCorner, 0); v < std::min(endCorner, planeHeight); ++v) {
    const std::int64_t sy = Modulo(y1 - (q0 + v), by);
    AddBits(planeRow(v), counters.data() + static_cast<std::size_t>(sy) * counterRow);
    if (++rowsSinceFlush == 255 * by) {
      flush();
      rowsSinceFlush = 0;
    }
  }
  flush();
  return counts;
}

}  // namespace

// A raster longer than a side cuts it as the covering grid of boxes as long as the side does,
// shift class for shift: the box edges inside the side are the same, and so are the boxes' parts
// in the region.
OriginTable CountOriginTable(const WindowMask& mask, const Region& region, int raster, Boxes boxes) {
  assert(raster >= 1);
  OriginTable table;
  table.raster = raster;
  table.width = static_cast<std::int64_t>(region.x2) - region.x1 + 1;
  table.height = static_cast<std::int64_t>(region.y2) - region.y1 + 1;
  table.columns = ShiftClassCount(raster, table.width);
  table.rows = ShiftClassCount(raster, table.height);
  if (boxes == Boxes::Whole && (raster > table.width || raster > table.height))
    table.counts.assign(static_cast<std::size_t>(table.columns) * static_cast<std::size_t>(table.rows), 0);
  else
    table.counts = CountAllShifts(mask, region, table.columns, table.rows, boxes);
  return table;
}

std::vector<std::int64_t> CountAllOrigins(const WindowMask& mask, const Region& region, int raster) {
  const OriginTable table = CountOriginTable(mask, region, raster);
  std::vector<std::int64_t> counts;
  counts.reserve(static_cast<std::size_t>(raster) * static_cast<std::size_t>(raster));
  for (int dy = 0; dy < raster; ++dy)
    for (int dx = 0; dx < raster; ++dx) counts.push_back(table.At(dx, dy));
  return counts;
}

}  // namespace measure
