// What decompressing a tile-compressed image in the tile decoder's own process costs: the
// reader on a 4096 x 4096 RICE_1 frame, against CFITSIO decompressing the same frame in this
// process as the reader once did.
#include <benchmark/benchmark.h>
#include <fitsio.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/fits/module/fits_reader.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/outcome_value.h"

namespace {

constexpr int kSide = 4096;

// A temporary directory, current while the benchmarks run, with a solar disc as the archives
// serve it: 16-bit samples, RICE_1 in the first extension (made by astropy).
class RiceFrame {
 public:
  RiceFrame() {
    const std::string python =
        "/usr/bin/python3 -c \"import numpy as np; from astropy.io import fits; "
        "y, x = np.mgrid[0:4096, 0:4096].astype(np.float32); r2 = ((x - 2048)**2 + (y - 2048)**2) / 1900.0**2; "
        "disc = np.where(r2 < 1, 30000 * np.sqrt(np.clip(1 - r2, 0, 1)) ** 0.5, 200); "
        "noise = np.random.default_rng(1).normal(0, 80, (4096, 4096)); "
        "data = (disc + noise).clip(0, 32767).astype(np.int16); "
        "fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(data, compression_type='RICE_1')]).writeto('sun.fits')\"";
    ready_ = std::system((python + " >/dev/null 2>&1").c_str()) == 0;
  }
  bool Ready() const { return ready_; }

 private:
  TemporaryDirectory directory_;
  bool ready_ = false;
};

RiceFrame& TheFrame() {
  static RiceFrame frame;
  return frame;
}

double inProcessSeconds = 0;

void BM_CfitsioInProcessRice4096x4096(benchmark::State& state) {
  if (!TheFrame().Ready()) return state.SkipWithError("astropy could not make the FITS file (python3-astropy)");
  // Read at the frame's own type, as the reader reads it.
  std::vector<short> values(static_cast<std::size_t>(kSide) * kSide);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fitsfile* file = nullptr;
    int status = 0, type = 0, any = 0;
    std::array<LONGLONG, 2> first{1, 1};
    fits_open_diskfile(&file, "sun.fits", READONLY, &status);
    fits_movabs_hdu(file, 2, &type, &status);
    fits_read_pixll(file, TSHORT, first.data(), static_cast<LONGLONG>(values.size()), nullptr, values.data(), &any, &status);
    fits_close_file(file, &status);
    if (status != 0) return state.SkipWithError("CFITSIO could not read the frame");
    benchmark::DoNotOptimize(values.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  inProcessSeconds = total / static_cast<double>(state.iterations());
}

void BM_ReaderWithTileDecoderRice4096x4096(benchmark::State& state) {
  if (!TheFrame().Ready()) return state.SkipWithError("astropy could not make the FITS file (python3-astropy)");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const std::optional<SamplePlane> plane = ValueOf(ReadFits("sun.fits", {}), &error);
    if (!plane) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(plane->samples.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (inProcessSeconds > 0) state.counters["over_in_process"] = total / static_cast<double>(state.iterations()) / inProcessSeconds;
}

// The decoder runs in another process: the time on the clock is what the user waits.
BENCHMARK(BM_CfitsioInProcessRice4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderWithTileDecoderRice4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
