#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/graph.h"
#include "core/app_state.h"
#include "core/result_append.h"
#include "core/result_file.h"
#include "core/result_records.h"
#include "platform/headless.h"
#include "tests/support/headless_display.h"
#include "tests/support/temporary_directory.h"

namespace {

// Record k of a file of measurements with rasters 8 and 4 whose counts drift.
ResultRecord Record(std::int64_t k) {
  const int raster = k % 2 == 0 ? 8 : 4;
  return {std::log(raster), std::log(1000.0 + 7 * static_cast<double>(k % 100000) + static_cast<double>(k % 2) * 2000)};
}

// The headless display with the result file BENCH.DAT current, in a temporary directory that is
// removed afterwards. `fill` writes the file before it is opened.
class HeadlessResultFile {
 public:
  template <typename Fill>
  explicit HeadlessResultFile(Fill&& fill) {
    fill();
    std::string error;
    StartHeadlessDisplay("", &error);
    OpenResultFile("BENCH.DAT");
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
  HeadlessResultFile file([] {
    for (int k = 0; k < 1000; k += 2) AppendResultPair("BENCH.DAT", Record(k), Record(k + 1));
  });
  for (auto _ : state) {
    (void)headless::LoadKeyScript("{Enter}");
    ShowGraph();
  }
}
BENCHMARK(BM_ShowGraph1000Records)->Unit(benchmark::kMillisecond);

// The bytes of a result file of about 100 MB, made once for the whole run: the records of
// Record() repeat after 100000, so a block of them is encoded once and repeated.
const std::vector<std::uint8_t>& LargeFileBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    constexpr std::int64_t kBlockRecords = 100'000;
    constexpr std::int64_t kBlocks = 100'000'000 / kResultRecordBytes / kBlockRecords;
    std::vector<std::uint8_t> block;
    for (std::int64_t k = 0; k < kBlockRecords; ++k) {
      const ResultRecordBytes record = EncodeResultRecord(Record(k));
      block.insert(block.end(), record.begin(), record.end());
    }
    std::vector<std::uint8_t> all;
    all.reserve(block.size() * kBlocks);
    for (std::int64_t b = 0; b < kBlocks; ++b) all.insert(all.end(), block.begin(), block.end());
    return all;
  }();
  return bytes;
}

// G over a result file of 100 MB (8.3 million records): both passes read it in large blocks
// from the page cache and decode it in place; the file is written once per run of the
// benchmark, outside the timing.
void BM_ShowGraph100MegabyteFile(benchmark::State& state) {
  HeadlessResultFile file([] {
    const std::vector<std::uint8_t>& bytes = LargeFileBytes();
    std::ofstream out("BENCH.DAT", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  });
  for (auto _ : state) {
    (void)headless::LoadKeyScript("{Enter}");
    ShowGraph();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(LargeFileBytes().size()));
}
BENCHMARK(BM_ShowGraph100MegabyteFile)->Unit(benchmark::kMillisecond);

}  // namespace
