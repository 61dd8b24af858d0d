#include <benchmark/benchmark.h>

#include "analysis/histogram.h"
#include "analysis/level_histogram.h"
#include "bench/synthetic_sunspot.h"
#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/graphics.h"
#include "screen/image_view.h"

// The window's new keys must each answer within one frame (16 ms): H counts the whole store and
// draws its histogram, X redraws the view at full resolution.

namespace {

void StartWithSunspot() {
  ResetAppState();
  gfx::ResetGraphics();
  ReserveImageStore();
  PutSyntheticSunspotIntoStore();
  App().filterLow = kSunspotWindowLow;
  App().filterHigh = kSunspotWindowHigh;
}

// H over the whole image: the histogram of all 512 x 510 pixels and its picture.
void BM_HistogramOfTheWholeStore(benchmark::State& state) {
  StartWithSunspot();
  for (auto _ : state) {
    DrawHistogram(RegionHistogram(), {kSunspotWindowLow, kSunspotWindowHigh, false});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kImageColumns * kImageRows);
  ReleaseImageStore();
}
BENCHMARK(BM_HistogramOfTheWholeStore)->Unit(benchmark::kMicrosecond);

// X's redraw: 256 x 255 pixels one to one, with the highlight on as the slower table.
void BM_FullResolutionRedraw(benchmark::State& state) {
  StartWithSunspot();
  App().fullResolution = true;
  App().viewColumn1 = 128;
  App().viewRow1 = 128;
  App().highlightWindow = state.range(0) != 0;
  for (auto _ : state) {
    DrawImage();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 255);
  ReleaseImageStore();
}
BENCHMARK(BM_FullResolutionRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
