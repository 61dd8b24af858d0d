#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/measure.h"
#include "app/program.h"
#include "bench/synthetic_sunspot.h"
#include "core/app_state.h"
#include "core/result_file.h"
#include "image/image_store.h"
#include "platform/backend.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "tests/support/headless_display.h"
#include "tests/support/temporary_directory.h"

// The V command on the synthetic sunspot through the window 20..150, headless and in a real SDL
// window, where the presents it makes are counted.

namespace {

void PrepareMeasurement(benchmark::State& state) {
  PutSyntheticSunspotIntoStore();
  App().filterLow = kSunspotWindowLow;
  App().filterHigh = kSunspotWindowHigh;
  App().raster1 = App().lastRaster1 = static_cast<int>(state.range(0));
  App().raster2 = App().lastRaster2 = static_cast<int>(state.range(1));
  OpenResultFile("BENCH.DAT");
  App().resultFileOpen = true;
}

// V over the whole image, headless: counting, the status line, the results panel and the two
// records.
void BM_MeasureSunspotHeadless(benchmark::State& state) {
  const TemporaryDirectory directory;
  std::string error;
  StartHeadlessDisplay("", &error);
  PrepareMeasurement(state);
  for (auto _ : state) MeasureDimension();
  state.counters["N1"] = App().count1;
  state.counters["N2"] = App().count2;
  StopHeadlessDisplay();
}
BENCHMARK(BM_MeasureSunspotHeadless)->Args({8, 4})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// V in a real window (SDL's offscreen driver without a display), each V followed by the present
// of the key wait that comes after it. Counted: the presents V itself makes, per V and per 16 ms
// of V's work, which the present-when-due rule keeps at one at most.
void BM_MeasureSunspotInWindow(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const TemporaryDirectory directory;
  ResetProgram();
  platform::SelectBackend(platform::BackendKind::Sdl);
  const Outcome<void> opened = platform::OpenDisplay();
  if (!opened) {
    state.SkipWithError(opened.reason().c_str());
    platform::SelectBackend(platform::BackendKind::Headless);
    return;
  }
  gfx::ResetGraphics();
  SetGreyPalette();
  ReserveImageStore();
  PrepareMeasurement(state);
  int presentsInV = 0;
  std::chrono::steady_clock::duration work{};
  for (auto _ : state) {
    const std::uint64_t before = platform::PresentCount();
    const auto start = std::chrono::steady_clock::now();
    MeasureDimension();
    work += std::chrono::steady_clock::now() - start;
    presentsInV += static_cast<int>(platform::PresentCount() - before);
    state.PauseTiming();
    platform::Present();
    state.ResumeTiming();
  }
  const double vs = static_cast<double>(state.iterations());
  state.counters["presents_per_V"] = presentsInV / vs;
  const double workMs = std::chrono::duration<double, std::milli>(work).count();
  state.counters["presents_per_16ms_of_V"] = presentsInV * 16.0 / workMs;
  ProgramEnd end;
  ShutDownProgram(&end);
  platform::SelectBackend(platform::BackendKind::Headless);
}
BENCHMARK(BM_MeasureSunspotInWindow)->Args({8, 4})->Args({2, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
