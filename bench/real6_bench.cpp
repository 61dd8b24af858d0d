/*
 * Times the conversion of doubles to Real6 and back, one value per iteration, over a table built
 * before the loop.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/real6.h"

namespace {

// The values a box count writes: logarithms of rasters and of counts.
std::vector<double> Logarithms() {
  std::vector<double> values;
  // Starting at 1 keeps the logarithm finite; the values run from about 2.77 to 11.08.
  for (int n = 1; n <= 4096; ++n) values.push_back(std::log(static_cast<double>(n) * 15.9));
  return values;
}

void BM_EncodeReal6(benchmark::State& state) {
  const std::vector<double> values = Logarithms();
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeReal6(values[k]));
    k = (k + 1) % values.size();
  }
}
BENCHMARK(BM_EncodeReal6);

void BM_DecodeReal6(benchmark::State& state) {
  std::vector<Real6> encoded;
  // Encoding happens before the loop, so only decoding is timed.
  for (double value : Logarithms()) encoded.push_back(EncodeReal6(value));
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeReal6(encoded[k]));
    // Wraps from 4095 to 0, so any iteration count stays inside the table.
    k = (k + 1) % encoded.size();
  }
}
BENCHMARK(BM_DecodeReal6);

}  // namespace
