#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "bench/synthetic_sunspot.h"
#include "image/image_store.h"
#include "measure/all_origins.h"
#include "measure/box_counter.h"

// The counting core on the synthetic sunspot, beside the per-pixel scan through ReadPixel that
// V used before it. bench/compare_counting.sh runs these with the numpy count of the same grids
// and prints the ratios.

namespace {

const std::vector<std::uint8_t>& Sunspot(int width, int height) {
  static std::map<std::pair<int, int>, std::vector<std::uint8_t>> made;
  auto [at, isNew] = made.try_emplace({width, height});
  if (isNew) at->second = SyntheticSunspot(width, height);
  return at->second;
}

measure::GreyView SunspotView(int width, int height) {
  return {Sunspot(width, height).data(), width, height, width};
}

constexpr measure::BrightnessWindow kWindow{kSunspotWindowLow, kSunspotWindowHigh};

// The store holding the 512 x 510 sunspot, for the scans through ReadPixel.
class SunspotStore {
 public:
  SunspotStore() {
    ReserveImageStore();
    PutSyntheticSunspotIntoStore();
  }
  ~SunspotStore() { ReleaseImageStore(); }
  SunspotStore(const SunspotStore&) = delete;
  SunspotStore& operator=(const SunspotStore&) = delete;
};

bool InWindow(int value) { return kWindow.low <= value && value <= kWindow.high; }

// Whether a pixel of columns c1..c2, rows r1..r2 (cut to the image) lies in the window, read
// column by column through ReadPixel and stopping at the first, as V's count did.
bool OccupiedByReadPixel(int c1, int r1, int c2, int r2) {
  for (int c = c1; c <= std::min(c2, kImageColumns); ++c)
    for (int r = r1; r <= std::min(r2, kImageRows); ++r)
      if (InWindow(ReadPixel(c, r))) return true;
  return false;
}

// The seed grid over the whole image, box by box through ReadPixel.
std::int64_t SeedCountByReadPixel(int raster) {
  const measure::SeedGrid grid = measure::SeedGridFor({1, 1, kImageColumns, kImageRows}, raster);
  std::int64_t count = 0;
  for (int i = 0; i < grid.columns; ++i)
    for (int j = 0; j < grid.rows; ++j)
      count += OccupiedByReadPixel(1 + i * raster, 1 + j * raster, i * raster + raster, j * raster + raster);
  return count;
}

// The covering grid with origin (dx, dy) over the whole image through ReadPixel: the region
// moved to the origin, boxes cut to the image.
std::int64_t CoveringCountByReadPixel(int raster, int dx, int dy) {
  std::int64_t count = 0;
  for (int c = 1 - dx; c <= kImageColumns; c += raster)
    for (int r = 1 - dy; r <= kImageRows; r += raster)
      count += OccupiedByReadPixel(std::max(c, 1), std::max(r, 1), c + raster - 1, r + raster - 1);
  return count;
}

struct OriginSums {
  std::int64_t sum = 0, least = 0, most = 0;
};

OriginSums Summarise(const std::vector<std::int64_t>& counts) {
  return {std::accumulate(counts.begin(), counts.end(), std::int64_t{0}), *std::min_element(counts.begin(), counts.end()),
          *std::max_element(counts.begin(), counts.end())};
}

void ReportOrigins(benchmark::State& state, const char* name, const OriginSums& sums) {
  state.counters[std::string(name) + "_sum"] = static_cast<double>(sums.sum);
  state.counters[std::string(name) + "_min"] = static_cast<double>(sums.least);
  state.counters[std::string(name) + "_max"] = static_cast<double>(sums.most);
}

// Both rasters of a pair over the whole 512 x 510 image, the mask built once as V does.
void BM_PairCore(benchmark::State& state) {
  const int raster1 = static_cast<int>(state.range(0)), raster2 = static_cast<int>(state.range(1));
  const measure::Region whole{1, 1, kImageColumns, kImageRows};
  std::int64_t n1 = 0, n2 = 0;
  for (auto _ : state) {
    const measure::WindowMask mask = measure::WindowMask::Build(SunspotView(kImageColumns, kImageRows), kWindow);
    n1 = measure::CountSeedBoxes(mask, whole, raster1);
    n2 = measure::CountSeedBoxes(mask, whole, raster2);
    benchmark::DoNotOptimize(n2);
  }
  state.counters["N1"] = static_cast<double>(n1);
  state.counters["N2"] = static_cast<double>(n2);
}
BENCHMARK(BM_PairCore)->Args({32, 16})->Args({8, 4})->Args({2, 1})->Unit(benchmark::kMicrosecond);

void BM_PairReadPixelScan(benchmark::State& state) {
  const SunspotStore store;
  const int raster1 = static_cast<int>(state.range(0)), raster2 = static_cast<int>(state.range(1));
  std::int64_t n1 = 0, n2 = 0;
  for (auto _ : state) {
    n1 = SeedCountByReadPixel(raster1);
    n2 = SeedCountByReadPixel(raster2);
    benchmark::DoNotOptimize(n2);
  }
  state.counters["N1"] = static_cast<double>(n1);
  state.counters["N2"] = static_cast<double>(n2);
}
BENCHMARK(BM_PairReadPixelScan)->Args({32, 16})->Args({8, 4})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// Every origin of both rasters of a pair: raster1^2 counts of raster1 and raster2^2 of raster2.
void BM_AllOriginsCore(benchmark::State& state) {
  const int raster1 = static_cast<int>(state.range(0)), raster2 = static_cast<int>(state.range(1));
  const measure::Region whole{1, 1, kImageColumns, kImageRows};
  std::vector<std::int64_t> counts1, counts2;
  for (auto _ : state) {
    const measure::WindowMask mask = measure::WindowMask::Build(SunspotView(kImageColumns, kImageRows), kWindow);
    counts1 = measure::CountAllOrigins(mask, whole, raster1);
    counts2 = measure::CountAllOrigins(mask, whole, raster2);
    benchmark::DoNotOptimize(counts2.data());
  }
  ReportOrigins(state, "R1", Summarise(counts1));
  ReportOrigins(state, "R2", Summarise(counts2));
}
BENCHMARK(BM_AllOriginsCore)->Args({32, 16})->Unit(benchmark::kMicrosecond);

void BM_AllOriginsReadPixelScan(benchmark::State& state) {
  const SunspotStore store;
  const int raster1 = static_cast<int>(state.range(0)), raster2 = static_cast<int>(state.range(1));
  std::vector<std::int64_t> counts1, counts2;
  for (auto _ : state) {
    counts1.clear();
    counts2.clear();
    for (int dy = 0; dy < raster1; ++dy)
      for (int dx = 0; dx < raster1; ++dx) counts1.push_back(CoveringCountByReadPixel(raster1, dx, dy));
    for (int dy = 0; dy < raster2; ++dy)
      for (int dx = 0; dx < raster2; ++dx) counts2.push_back(CoveringCountByReadPixel(raster2, dx, dy));
    benchmark::DoNotOptimize(counts2.data());
  }
  ReportOrigins(state, "R1", Summarise(counts1));
  ReportOrigins(state, "R2", Summarise(counts2));
}
BENCHMARK(BM_AllOriginsReadPixelScan)->Args({32, 16})->Unit(benchmark::kMillisecond)->Iterations(1);

// Growth with the image: the mask, one seed count and all origins of one raster, on the store's
// size and on a 4096 x 4096 solar image. Items are pixels, so equal rates mean linear time.
enum class Stage { Mask, Seed, AllOrigins };

void BM_Growth(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int width = side, height = side == kImageColumns ? kImageRows : side;
  const int raster = static_cast<int>(state.range(1));
  const auto stage = static_cast<Stage>(state.range(2));
  const measure::Region whole{1, 1, width, height};
  const measure::GreyView view = SunspotView(width, height);
  const measure::WindowMask mask = measure::WindowMask::Build(view, kWindow);
  for (auto _ : state) {
    switch (stage) {
      case Stage::Mask: benchmark::DoNotOptimize(measure::WindowMask::Build(view, kWindow)); break;
      case Stage::Seed: benchmark::DoNotOptimize(measure::CountSeedBoxes(mask, whole, raster)); break;
      case Stage::AllOrigins: benchmark::DoNotOptimize(measure::CountAllOrigins(mask, whole, raster)); break;
    }
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  state.SetLabel(stage == Stage::Mask ? "mask" : stage == Stage::Seed ? "seed count" : "all origins");
}
BENCHMARK(BM_Growth)
    ->ArgsProduct({{kImageColumns, 4096}, {32}, {static_cast<int>(Stage::Mask), static_cast<int>(Stage::Seed),
                                                 static_cast<int>(Stage::AllOrigins)}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
