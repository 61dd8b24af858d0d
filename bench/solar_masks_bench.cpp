#include <benchmark/benchmark.h>

#include <vector>

#include "measure/boundary_mask.h"
#include "measure/limb_darkening.h"
#include "measure/series_measurement.h"
#include "measure/value_mask.h"
#include "tests/support/synthetic_disk.h"

// Selecting the pixels of a 4096 x 4096 float frame of the whole Sun by physical value, by
// intensity relative to the fitted quiet Sun (the fit included), and counting their area or
// their outline over a series of rasters: what `count` spends besides reading the file.

namespace {

constexpr int kSide = 4096;

const SyntheticDisk& FullDisk() {
  static const SyntheticDisk disk = [] {
    const double centre = kSide / 2.0 - 0.5, radius = 1900;
    return MakeSyntheticDisk(kSide, kSide, centre, centre, radius,
                             SpotsAlongDiameter(centre, centre, radius, {1.0, 0.8, 0.6, 0.4, 0.2}, 40, 90));
  }();
  return disk;
}

measure::SolarDisk Disk() {
  const SyntheticDisk& d = FullDisk();
  return {d.centreColumn, d.centreRow, d.radius};
}

const measure::Region kWhole{1, 1, kSide, kSide};
const measure::SeriesPlan kPlan{{64, 32, 16, 8, 4, 2}, measure::Grid::Seed, {}};

// The umbra in data values: below 0.65 of the disk centre's intensity.
const measure::ValueWindow kUmbraValues{std::nullopt, 0.65 * 50000, false};
const measure::RelativeWindow kUmbraRelative{0.0, 0.65, measure::kDefaultMinimumMu};

void BM_ValueMask(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  for (auto _ : state) benchmark::DoNotOptimize(measure::ValueMask(view, kUmbraValues));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ValueMask)->Unit(benchmark::kMillisecond);

void BM_QuietSunFit(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  for (auto _ : state) benchmark::DoNotOptimize(measure::FitQuietSun(view, Disk()));
}
BENCHMARK(BM_QuietSunFit)->Unit(benchmark::kMillisecond);

void BM_RelativeMask(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  const auto profile = measure::FitQuietSun(view, Disk());
  for (auto _ : state) benchmark::DoNotOptimize(measure::RelativeMask(view, Disk(), *profile, kUmbraRelative));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_RelativeMask)->Unit(benchmark::kMillisecond);

// The whole selection and count of the umbra, by value and by relative intensity; the ratio
// of the two is the cost of the relative window (goal: at most 1.5).
void BM_CountUmbraByValue(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  for (auto _ : state) benchmark::DoNotOptimize(MeasureSeries(measure::ValueMask(view, kUmbraValues), kWhole, kPlan));
}
BENCHMARK(BM_CountUmbraByValue)->Unit(benchmark::kMillisecond);

void BM_CountUmbraByRelativeIntensity(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  for (auto _ : state) {
    const auto profile = measure::FitQuietSun(view, Disk());
    benchmark::DoNotOptimize(MeasureSeries(measure::RelativeMask(view, Disk(), *profile, kUmbraRelative), kWhole, kPlan));
  }
}
BENCHMARK(BM_CountUmbraByRelativeIntensity)->Unit(benchmark::kMillisecond);

// The outline against the area of the same selection (the disk's quiet Sun, a large shape).
void BM_CountArea(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  const measure::ValueWindow quiet{0.9 * 0.4 * 50000, std::nullopt, false};
  for (auto _ : state) benchmark::DoNotOptimize(MeasureSeries(measure::ValueMask(view, quiet), kWhole, kPlan));
}
BENCHMARK(BM_CountArea)->Unit(benchmark::kMillisecond);

void BM_CountBoundary(benchmark::State& state) {
  const SampleView view = FullDisk().View();
  const measure::ValueWindow quiet{0.9 * 0.4 * 50000, std::nullopt, false};
  for (auto _ : state)
    benchmark::DoNotOptimize(MeasureSeries(measure::BoundaryMask(measure::ValueMask(view, quiet)), kWhole, kPlan));
}
BENCHMARK(BM_CountBoundary)->Unit(benchmark::kMillisecond);

}  // namespace
