#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/synthetic_sunspot.h"
#include "count/count_held_source.h"
#include "count/count_image.h"
#include "cli/count_options.h"

// The count of a 512 x 510 sunspot held in memory as 32-bit floats, by the C++ core alone: what
// korvalumetrika.count does for a numpy array, without Python. bench/python_binding_bench.py
// times the module's count of the same array beside these.

namespace {

void CountHeldSunspot(benchmark::State& state, const std::vector<std::string>& options) {
  const std::vector<std::uint8_t> levels = SyntheticSunspot(512, 510);
  SamplePlane plane = SamplePlane::Zeroed(SampleType::F32, 512, 510, "32-bit float");
  for (std::size_t i = 0; i < levels.size(); ++i) plane.As<float>()[i] = levels[i];
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {"--", "sunspot"});
  const CountRequest request = ReadCountCommandLine(arguments, 1).options.request;
  for (auto _ : state) {
    const CountSource source = HeldCountSource(plane.View(), false, "");
    benchmark::DoNotOptimize(CountReadImage(request, "sunspot", source));
  }
}

void BM_HeldImageCount512(benchmark::State& state) { CountHeldSunspot(state, {"--window", "20,150"}); }
BENCHMARK(BM_HeldImageCount512)->Unit(benchmark::kMillisecond);

void BM_HeldImageCountEveryOrigin512(benchmark::State& state) {
  CountHeldSunspot(state, {"--window", "20,150", "--origins", "all", "--rasters", "2..64"});
}
BENCHMARK(BM_HeldImageCountEveryOrigin512)->Unit(benchmark::kMillisecond);

}  // namespace
