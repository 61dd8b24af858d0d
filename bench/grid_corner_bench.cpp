#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/synthetic_sunspot.h"
#include "measure/box_counter.h"

// What laying the covering grid from a FITS image's bottom-left corner costs: the selection's
// rows turned round once (WindowMask::UpsideDown) beside the count of one raster over the same
// 4096 x 4096 selection.

namespace {

constexpr int kSide = 4096;

const measure::WindowMask& SunspotMask() {
  static const std::vector<std::uint8_t> pixels = SyntheticSunspot(kSide, kSide);
  static const measure::WindowMask mask = measure::WindowMask::Build(
      {pixels.data(), kSide, kSide, kSide}, {kSunspotWindowLow, kSunspotWindowHigh});
  return mask;
}

void BM_GridCornerTurnRows4096(benchmark::State& state) {
  const measure::WindowMask& mask = SunspotMask();
  for (auto _ : state) benchmark::DoNotOptimize(mask.UpsideDown());
}
BENCHMARK(BM_GridCornerTurnRows4096)->Unit(benchmark::kMillisecond);

void BM_GridCornerCountRaster8At4096(benchmark::State& state) {
  const measure::WindowMask& mask = SunspotMask();
  for (auto _ : state) benchmark::DoNotOptimize(measure::CountCoveringBoxes(mask, {1, 1, kSide, kSide}, 8, 0, 0));
}
BENCHMARK(BM_GridCornerCountRaster8At4096)->Unit(benchmark::kMillisecond);

}  // namespace
