#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "count/count_image.h"
#include "cli/count_output.h"
#include "cli/ordered_jobs.h"
#include "bench/synthetic_sunspot.h"
#include "measure/box_counter.h"
#include "measure/series_measurement.h"
#include "tests/support/temporary_directory.h"

// The count command's work: every origin of the rasters 2..64 on a 512 x 510 and a
// 4096 x 4096 sunspot, and 64 images on one thread against all cores.
// bench/compare_count_command.py runs these beside the numpy count of the same grids.

namespace {

namespace fs = std::filesystem;

constexpr measure::BrightnessWindow kWindow{kSunspotWindowLow, kSunspotWindowHigh};
const std::vector<int> kRasters = {64, 32, 16, 8, 4, 2};

// A folder of image files that lives as long as the benchmark run.
class ImageFolder {
 public:
  // The PGM file of the picture, written once. With KORVA_BENCH_IMAGES set the raw bytes go
  // there too, named NAME.gray, for the numpy side of the comparison.
  std::string Pgm(const std::string& name, int width, int height) {
    const fs::path file = fs::path(folder_.Path()) / (name + ".pgm");
    if (!fs::exists(file)) {
      const std::vector<std::uint8_t> pixels = SyntheticSunspot(width, height);
      std::ofstream out(file, std::ios::binary);
      out << "P5\n" << width << " " << height << "\n255\n";
      out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
      if (const char* raw = std::getenv("KORVA_BENCH_IMAGES"))
        std::ofstream(fs::path(raw) / (name + ".gray"), std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    return file.string();
  }

 private:
  ScratchFolder folder_{"korva-count-bench"};
};

ImageFolder& Images() {
  static ImageFolder folder;
  return folder;
}

std::string SizeName(int width, int height) { return "spot_" + std::to_string(width) + "x" + std::to_string(height); }

CountRequest EveryOriginRequest() {
  CountRequest request;
  request.windows = {kWindow};
  request.plan = {kRasters, measure::Grid::Cover, {measure::OriginPlan::Kind::All, 0}};
  return request;
}

// The counting itself, as numpy's run does it: the window's mask, then every origin of every
// raster, and the fits at every origin.
void BM_CountEveryOrigin(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Images().Pgm(SizeName(width, height), width, height);
  const std::vector<std::uint8_t> pixels = SyntheticSunspot(width, height);
  const measure::GreyView view{pixels.data(), width, height, width};
  const measure::SeriesPlan plan{kRasters, measure::Grid::Cover, {measure::OriginPlan::Kind::All, 0}};
  measure::SeriesMeasurement m;
  for (auto _ : state) {
    const measure::WindowMask mask = measure::WindowMask::Build(view, kWindow);
    m = measure::MeasureSeries(mask, {1, 1, width, height}, plan);
    benchmark::DoNotOptimize(m);
  }
  state.counters["origins"] = static_cast<double>(m.origins);
  state.counters["d_mean"] = *m.dimensionOverOrigins.mean;
  state.counters["n_min_2"] = static_cast<double>(m.rasters.back().boxes);
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_CountEveryOrigin)->Args({512, 510})->Args({4096, 4096})->Unit(benchmark::kMillisecond);

// One image of `count --origins all --rasters 2..64` as the command does it: the file read and
// mapped, counted, fitted and written as CSV.
void BM_CountImageFileEveryOrigin(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::string file = Images().Pgm(SizeName(width, height), width, height);
  const CountRequest request = EveryOriginRequest();
  for (auto _ : state) {
    Outcome<MeasuredImage> measured = CountImageFile(request, file);
    if (!measured) {
      state.SkipWithError(measured.reason().c_str());
      break;
    }
    std::string csv;
    for (const CountedImage& counted : measured->counted) csv += FormatCountedImage(counted, OutputFormat::Csv, LayoutOf(request));
    benchmark::DoNotOptimize(csv);
  }
}
BENCHMARK(BM_CountImageFileEveryOrigin)->Args({512, 510})->Args({4096, 4096})->Unit(benchmark::kMillisecond);

// 64 images of about 512 x 510 (sizes a few pixels apart, so that each is its own picture)
// through the job pool, on one thread and on every core, each run timed; the counters give both
// times and the speed-up.
void BM_JobsOverImages(benchmark::State& state) {
  constexpr int kImages = 64;
  std::vector<std::string> files;
  for (int k = 0; k < kImages; ++k) {
    const int width = 512 + k % 8, height = 510 + k / 8;
    files.push_back(Images().Pgm("jobs_" + std::to_string(k), width, height));
  }
  const CountRequest request = EveryOriginRequest();
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto run = [&](int threads) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t failed = 0;
    RunInOrder<Outcome<MeasuredImage>>(
        files.size(), threads, [&](std::size_t i) { return CountImageFile(request, files[i]); },
        [&](std::size_t, Outcome<MeasuredImage>& measured) { failed += !measured; }, [](std::size_t) {});
    if (failed > 0) state.SkipWithError("an image failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double one = 0, all = 0;
  for (auto _ : state) {
    one += run(1);
    all += run(cores);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["one_thread_ms"] = 1000 * one / iterations;
  state.counters["all_cores_ms"] = 1000 * all / iterations;
  state.counters["threads"] = cores;
  state.counters["speedup"] = one / all;
}
BENCHMARK(BM_JobsOverImages)->Unit(benchmark::kMillisecond);

}  // namespace
