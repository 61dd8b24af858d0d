#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "image/image_store.h"
#include "platform/keyboard.h"
#include "screen/cursor.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/profiles.h"
#include "tests/support/headless_display.h"

namespace {

// The main screen on the headless display over an image with brightness in every column and
// row, and the cursor images made, as after start-up.
void StartHeadlessScreen() {
  std::string error;
  StartHeadlessDisplay("", &error);
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column)
      WritePixel(column, row, static_cast<std::uint8_t>(5 * column + 3 * row));
  PrepareCursorImages();
  DrawLayout();
}

void StopHeadlessScreen() { StopHeadlessDisplay(); }

constexpr int kKeysPerLoop = 100;

// One key of J: erase the cross-hair and the markers, move, put the cross-hair, clear both
// strips, replot both profiles, rewrite the row, column and level fields, put the markers.
// Each iteration runs one cursor loop over kKeysPerLoop moves; the counter gives the time per
// key, the loop's own start and end shared out over its keys.
void BM_BrightnessCutKey(benchmark::State& state) {
  StartHeadlessScreen();
  for (auto _ : state) {
    for (int k = 0; k < kKeysPerLoop / 2; ++k)
      PushKeyBytes({keys::kExtended, keys::kRight, keys::kExtended, keys::kLeft});
    PushKeyBytes({keys::kEnter});
    MoveCursor();
  }
  state.counters["per_key"] = benchmark::Counter(
      kKeysPerLoop, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  StopHeadlessScreen();
}
BENCHMARK(BM_BrightnessCutKey);

void BM_DrawProfiles(benchmark::State& state) {
  StartHeadlessScreen();
  for (auto _ : state) benchmark::DoNotOptimize(DrawProfiles(255, 256));
  StopHeadlessScreen();
}
BENCHMARK(BM_DrawProfiles);

// The extra work of a key in the second-corner loop of O: 255 divisors tested, the line
// rewritten.
void BM_ListPossibleRasters(benchmark::State& state) {
  StartHeadlessScreen();
  App().regionX1 = 1;
  App().regionY1 = 1;
  App().cursorX = 360;
  App().cursorY = 480;
  gfx::SetFillPattern(gfx::kSolidFill, 0);
  for (auto _ : state) ListPossibleRasters();
  StopHeadlessScreen();
}
BENCHMARK(BM_ListPossibleRasters);

}  // namespace
