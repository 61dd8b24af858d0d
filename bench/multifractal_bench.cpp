#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "measure/box_counter.h"
#include "measure/multifractal_measure.h"
#include "measure/series_measurement.h"

// The multifractal spectrum of a 4096 x 4096 synthetic magnetogram (|B| of noise and a few
// bipoles) for the 21 moments -5..5 over the rasters 1..64, beside the occupancy count of the
// same rasters over the same pixels. bench/compare_multifractal.py times the whole request from
// Python beside a numpy computation of the same rows.

namespace {

constexpr int kSide = 4096;

const measure::WeightPlane& Magnetogram() {
  static const measure::WeightPlane plane = [] {
    measure::WeightPlane p{kSide, kSide, std::vector<double>(static_cast<std::size_t>(kSide) * kSide)};
    std::uint64_t state = 12345;
    const auto noise = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    const double poles[][4] = {{900, 1100, 60, 2500}, {1000, 1180, 45, -2200}, {2900, 2400, 80, 3000},
                               {3050, 2480, 70, -2600}, {1800, 3300, 30, 1200}};
    for (std::int64_t y = 0; y < kSide; ++y)
      for (std::int64_t x = 0; x < kSide; ++x) {
        double b = 20 * noise();
        for (const auto& pole : poles) {
          const double dx = static_cast<double>(x) - pole[0], dy = static_cast<double>(y) - pole[1];
          b += pole[3] / (1 + (dx * dx + dy * dy) / (pole[2] * pole[2]));
        }
        p.values[static_cast<std::size_t>(y * kSide + x)] = std::abs(b);
      }
    return p;
  }();
  return plane;
}

const std::vector<int> kRasters = {64, 32, 16, 8, 4, 2, 1};

// On the argument's number of threads; 0 for the process's share of the processors, as a count
// takes it.
void BM_SpectrumOf21Moments(benchmark::State& state) {
  const measure::WeightPlane& plane = Magnetogram();
  std::vector<double> q;
  for (int k = -10; k <= 10; ++k) q.push_back(k / 2.0);
  const measure::SeriesPlan plan{kRasters, measure::Grid::Cover, {}};
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(measure::MeasureSpectrum(plane, plan, q, {}, threads));
}
BENCHMARK(BM_SpectrumOf21Moments)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The occupancy count of the same pixels (those of weight above 0): the mask and the counts.
void BM_OccupancyOfTheSameRasters(benchmark::State& state) {
  const measure::WeightPlane& plane = Magnetogram();
  std::vector<std::uint64_t> words(static_cast<std::size_t>(kSide / 64) * kSide, 0);
  for (std::int64_t y = 0; y < kSide; ++y)
    for (std::int64_t x = 0; x < kSide; ++x)
      if (plane.values[static_cast<std::size_t>(y * kSide + x)] > 0)
        words[static_cast<std::size_t>(y * (kSide / 64) + x / 64)] |= std::uint64_t{1} << (x % 64);
  const measure::SeriesPlan plan{kRasters, measure::Grid::Cover, {}};
  for (auto _ : state) {
    const measure::WindowMask mask = measure::WindowMask::FromRowWords(kSide, kSide, words);
    benchmark::DoNotOptimize(measure::MeasureSeries(mask, {1, 1, kSide, kSide}, plan));
  }
}
BENCHMARK(BM_OccupancyOfTheSameRasters)->Unit(benchmark::kMillisecond);

}  // namespace
