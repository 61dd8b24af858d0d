#include <benchmark/benchmark.h>
#include <string>

#include "analysis/box_count.h"
#include "analysis/measure.h"
#include "core/app_state.h"
#include "core/result_file.h"
#include "tests/support/headless_display.h"
#include "tests/support/temporary_directory.h"

namespace {

// The program on the headless display with a cleared image over the whole Region, and a result
// file in a temporary directory that is removed afterwards. Each V appends 24 bytes to it.
class HeadlessMeasurement {
 public:
  HeadlessMeasurement() {
    std::string error;
    StartHeadlessDisplay("", &error);
    OpenResultFile("BENCH.DAT");
    App().resultFileOpen = true;
  }
  ~HeadlessMeasurement() { StopHeadlessDisplay(); }
  HeadlessMeasurement(const HeadlessMeasurement&) = delete;
  HeadlessMeasurement& operator=(const HeadlessMeasurement&) = delete;

 private:
  TemporaryDirectory directory_;
};

// V over the whole image with the whole brightness range in the window: every box is occupied
// at its first pixel, so the status drawing is most of the work.
void BM_MeasureDimensionWholeWindow(benchmark::State& state) {
  HeadlessMeasurement measurement;
  App().raster1 = App().lastRaster1 = static_cast<int>(state.range(0));
  App().raster2 = App().lastRaster2 = static_cast<int>(state.range(1));
  for (auto _ : state) MeasureDimension();
  benchmark::DoNotOptimize(App().dimension);
}
BENCHMARK(BM_MeasureDimensionWholeWindow)->Args({8, 4})->Args({2, 1})->Unit(benchmark::kMillisecond);

// One count over the whole image. With the whole window every box stops at its first pixel;
// with a window that holds no pixel of the cleared image every pixel of every box is read.
void BM_CountBoxes(benchmark::State& state) {
  HeadlessMeasurement measurement;
  const int raster = static_cast<int>(state.range(0));
  const bool wholeWindow = state.range(1) != 0;
  App().filterLow = wholeWindow ? 0 : 1;
  for (auto _ : state) benchmark::DoNotOptimize(CountBoxes(raster));
  state.SetLabel(wholeWindow ? "whole window" : "empty window");
}
BENCHMARK(BM_CountBoxes)
    ->ArgsProduct({{8, 4, 2, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
