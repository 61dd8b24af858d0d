#include "measure/grid_origins.h"

#include <cassert>
#include <unordered_set>

namespace measure {

namespace {

// 2^64 / g and 2^64 / g^2, rounded: the steps of the two fractions in 64-bit fixed point.
constexpr std::uint64_t kStepAcross = 0xC13FA9A902A6328FULL;
constexpr std::uint64_t kStepDown = 0x91E10DA5C79E7B1DULL;

// The cell 0..side-1 of a fraction given in 64-bit fixed point.
int CellOf(std::uint64_t fraction, int side) {
  return static_cast<int>((static_cast<unsigned __int128>(fraction) * static_cast<unsigned>(side)) >> 64);
}

}  // namespace

std::vector<GridOrigin> EveryOrigin(int side) {
  assert(side >= 1);
  std::vector<GridOrigin> origins;
  origins.reserve(static_cast<std::size_t>(side) * side);
  for (int dy = 0; dy < side; ++dy)
    for (int dx = 0; dx < side; ++dx) origins.push_back({dx, dy});
  return origins;
}

std::vector<GridOrigin> SpreadOrigins(std::int64_t count, int side) {
  assert(side >= 1 && count >= 1);
  const std::int64_t cells = static_cast<std::int64_t>(side) * side;
  if (count >= cells) return EveryOrigin(side);
  const bool bitmap = cells <= kSpreadBitmapOrigins;
  std::vector<bool> taken(bitmap ? static_cast<std::size_t>(cells) : 0, false);
  std::unordered_set<std::size_t> met;
  // Whether the cell is met for the first time.
  const auto firstTime = [&](std::size_t cell) {
    if (!bitmap) return met.insert(cell).second;
    if (taken[cell]) return false;
    taken[cell] = true;
    return true;
  };
  std::vector<GridOrigin> origins;
  origins.reserve(static_cast<std::size_t>(count));
  std::uint64_t across = 0, down = 0;
  while (static_cast<std::int64_t>(origins.size()) < count) {
    const GridOrigin origin{CellOf(across, side), CellOf(down, side)};
    if (firstTime(static_cast<std::size_t>(origin.dy) * static_cast<std::size_t>(side) + origin.dx)) origins.push_back(origin);
    across += kStepAcross;
    down += kStepDown;
  }
  return origins;
}

}  // namespace measure
