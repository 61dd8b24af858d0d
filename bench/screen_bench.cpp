#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "screen/layout.h"

namespace {

// Presents a full frame in a real SDL window; without a display SDL's offscreen driver stands
// in, which runs the same conversion and upload.
void BM_PresentFullFrame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::SelectBackend(platform::BackendKind::Sdl);
  const Outcome<void> opened = platform::OpenDisplay();
  if (!opened) {
    state.SkipWithError(opened.reason().c_str());
    return;
  }
  for (std::size_t i = 0; i < video::Vram().pages[0].size(); ++i) video::Vram().pages[0][i] = i % 16;
  for (auto _ : state) platform::Present();
  platform::CloseDisplay();
  platform::SelectBackend(platform::BackendKind::Headless);
}
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawLayout(benchmark::State& state) {
  gfx::ResetGraphics();
  for (auto _ : state) {
    gfx::ClearDevice();
    DrawLayout();
    benchmark::DoNotOptimize(video::Vram().pages[0][0]);
  }
}
BENCHMARK(BM_DrawLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
