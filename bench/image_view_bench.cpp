/*
 * Times DrawImage on a generated pattern, with the state, graphics and store set up before the
 * loop and the store released after it.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/graphics.h"
#include "screen/image_view.h"

namespace {

// The whole view through a window that shows about half of the values.
void BM_DrawImageWholeView(benchmark::State& state) {
  ResetAppState();
  gfx::ResetGraphics();
  ReserveImageStore();
  // Columns and rows count from 1. The cast keeps the sum modulo 256: column 100, row 10 gives
  // 350, stored as 94.
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column)
      WritePixel(column, row, static_cast<std::uint8_t>(3 * column + 5 * row));
  App().filterLow = 64;
  App().filterHigh = 191;
  for (auto _ : state) {
    DrawImage();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kImageColumns / 2) * (kImageRows / 2));
  ReleaseImageStore();
}
BENCHMARK(BM_DrawImageWholeView)->Unit(benchmark::kMicrosecond);

}  // namespace
