#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "core/result_append.h"
#include "core/result_records.h"
#include "tests/support/temporary_directory.h"

namespace {

// An append by name (count --append's) to a result file of `state.range(0)` measurements: the
// open through the link guard, the look at every record under the lock that tells a result
// file from any other, the write and its sync. The file is cut back to its measurements after
// each append, outside the timing.
void BM_AppendPairToResultFileOf(benchmark::State& state) {
  const TemporaryDirectory directory;
  const std::string path = directory.Path() + "/BENCH.DAT";
  const auto measurements = static_cast<std::int64_t>(state.range(0));
  {
    std::ofstream file(path, std::ios::binary);
    for (std::int64_t k = 0; k < measurements; ++k) {
      const auto pair = EncodeResultPair({std::log(8.0), std::log(1000.0 + static_cast<double>(k % 5000))},
                                         {std::log(4.0), std::log(3000.0 + static_cast<double>(k % 7000))});
      file.write(reinterpret_cast<const char*>(pair.data()), static_cast<std::streamsize>(pair.size()));
    }
  }
  const ResultRecord first{std::log(16.0), std::log(200.0)}, second{std::log(2.0), std::log(9000.0)};
  for (auto _ : state) {
    if (AppendResultPair(path, first, second)) state.SkipWithError("the append failed");
    state.PauseTiming();
    if (::truncate(path.c_str(), static_cast<off_t>(measurements * 2 * kResultRecordBytes)) != 0)
      state.SkipWithError("the cut back failed");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendPairToResultFileOf)->Arg(0)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
