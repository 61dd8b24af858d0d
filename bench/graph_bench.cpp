#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "analysis/graph.h"
#include "core/app_state.h"
#include "core/result_file.h"
#include "platform/headless.h"
#include "tests/support/headless_display.h"
#include "tests/support/temporary_directory.h"

namespace {

// The headless display with a result file of `records` records (500 measurements for 1000) in
// a temporary directory that is removed afterwards.
class HeadlessResultFile {
 public:
  explicit HeadlessResultFile(int records) {
    std::string error;
    StartHeadlessDisplay("", &error);
    OpenResultFile("BENCH.DAT");
    for (int k = 0; k < records; ++k) {
      const int raster = k % 2 == 0 ? 8 : 4;
      WriteResultRecord({std::log(raster), std::log(1000.0 + 7 * k + (k % 2) * 2000)});
    }
    App().resultFileName = "BENCH.DAT";
    App().resultFileOpen = true;
  }
  ~HeadlessResultFile() { StopHeadlessDisplay(); }
  HeadlessResultFile(const HeadlessResultFile&) = delete;
  HeadlessResultFile& operator=(const HeadlessResultFile&) = delete;

 private:
  TemporaryDirectory directory_;
};

// The whole G command over 1000 records: both passes over the file, the points, the fit, the
// saved and restored areas; the closing key comes at once.
void BM_ShowGraph1000Records(benchmark::State& state) {
  HeadlessResultFile file(1000);
  std::string error;
  for (auto _ : state) {
    headless::LoadKeyScript("{Enter}", &error);
    ShowGraph();
  }
}
BENCHMARK(BM_ShowGraph1000Records)->Unit(benchmark::kMillisecond);

}  // namespace
