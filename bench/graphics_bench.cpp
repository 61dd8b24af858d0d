/*
 * Times three gfx drawing calls: a full-screen bar, a ten-character text and a block of single
 * pixels. Graphics are reset before each timed loop, so that setup is not measured.
 */
#include <benchmark/benchmark.h>

#include "platform/video_memory.h"
#include "screen/graphics.h"

namespace {

void BM_FullScreenBar(benchmark::State& state) {
  gfx::ResetGraphics();
  gfx::SetFillPattern(gfx::kSolidFill, 7);
  for (auto _ : state) {
    gfx::Bar(0, 0, gfx::kMaxX, gfx::kMaxY);
    // Makes the compiler treat memory as read here, so it cannot drop the drawing's writes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenBar);

void BM_OutTextTenCharacters(benchmark::State& state) {
  gfx::ResetGraphics();
  for (auto _ : state) {
    gfx::OutTextXY(440, 20, "Obraz 1234");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OutTextTenCharacters);

// The image view's worth of pixels: 256 x 255 PutPixel calls, as DrawImage makes them.
void BM_PutPixelImageView(benchmark::State& state) {
  gfx::ResetGraphics();
  for (auto _ : state) {
    for (int y = 0; y < 255; ++y) {
      // The mask keeps the colour in 0..15: x = 21, y = 3 gives 22 & 15 = 6.
      for (int x = 0; x < 256; ++x) gfx::PutPixel(3 + x, 3 + y, (x ^ y) & 15);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 255);
}
BENCHMARK(BM_PutPixelImageView);

}  // namespace
