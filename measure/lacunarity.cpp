#include "measure/lacunarity.h"

#include <cmath>
#include <cstdint>

#include "measure/slope_fit.h"

namespace measure {

namespace {

// Adds `sign` to the counter of each selected pixel of a mask row's region columns.
void AddRow(const WindowMask& mask, int row, int firstColumn, std::vector<std::int64_t>& counts, int sign) {
  const std::uint64_t* words = mask.Row(row);
  for (std::size_t x = 0; x < counts.size(); ++x) {
    const std::size_t column = static_cast<std::size_t>(firstColumn) + x;
    counts[x] += sign * static_cast<std::int64_t>((words[column / 64] >> (column % 64)) & 1);
  }
}

// Lambda of the boxes r x r at every position inside the region: the selected pixels of each
// column over the box's rows are kept as the box slides down, and the boxes of a row of positions
// are summed along it as it slides across, each by adding what enters and taking what leaves.
std::optional<double> LacunarityAt(const WindowMask& mask, const Region& region, int r) {
  const std::int64_t width = static_cast<std::int64_t>(region.x2) - region.x1 + 1;
  const std::int64_t height = static_cast<std::int64_t>(region.y2) - region.y1 + 1;
  if (r > width || r > height) return std::nullopt;
  std::vector<std::int64_t> columns(static_cast<std::size_t>(width), 0);
  const int top = region.y1 - 1, left = region.x1 - 1;
  for (int y = top; y < top + r; ++y) AddRow(mask, y, left, columns, 1);
  __int128 sum = 0, squares = 0;
  const std::int64_t positionsDown = height - r + 1, positionsAcross = width - r + 1;
  for (std::int64_t j = 0; j < positionsDown; ++j) {
    if (j > 0) {
      AddRow(mask, static_cast<int>(top + j - 1), left, columns, -1);
      AddRow(mask, static_cast<int>(top + j + r - 1), left, columns, 1);
    }
    std::int64_t m = 0;
    for (int x = 0; x < r; ++x) m += columns[static_cast<std::size_t>(x)];
    for (std::int64_t i = 0; i < positionsAcross; ++i) {
      if (i > 0) m += columns[static_cast<std::size_t>(i + r - 1)] - columns[static_cast<std::size_t>(i - 1)];
      sum += m;
      squares += static_cast<__int128>(m) * m;
    }
  }
  if (sum == 0) return std::nullopt;
  const long double positions = static_cast<long double>(positionsDown) * static_cast<long double>(positionsAcross);
  const long double mean = static_cast<long double>(sum) / positions;
  return static_cast<double>(static_cast<long double>(squares) / positions / (mean * mean));
}

}  // namespace

LacunarityMeasurement MeasureLacunarity(const WindowMask& mask, const Region& region, std::span<const int> rasters,
                                        const SeriesCheckpoint& checkpoint) {
  LacunarityMeasurement m;
  std::vector<double> x, y;
  for (const int r : rasters) {
    if (checkpoint) checkpoint();
    const std::optional<double> lacunarity = LacunarityAt(mask, region, r);
    m.rasters.push_back({r, lacunarity});
    if (!lacunarity) continue;
    x.push_back(std::log(static_cast<double>(r)));
    y.push_back(std::log(*lacunarity));
  }
  m.slope = FitSlope(x, y).slope;
  return m;
}

}  // namespace measure
