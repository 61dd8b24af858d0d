#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "image/image_import.h"
#include "image/store_fit.h"
#include "tests/support/temporary_directory.h"

namespace {

// A temporary directory, current while the benchmarks run, with a 4096 x 4096 16-bit FITS file
// (a solar disc with limb darkening, a spot and noise, made by astropy) and a JPEG 2000 file of
// the same picture in 8 bits (made by openjpeg), as the archives' browse images are.
class Files {
 public:
  Files() {
    const std::string python =
        "/usr/bin/python3 -c \"import numpy as np; from astropy.io import fits; "
        "y, x = np.mgrid[0:4096, 0:4096].astype(np.float32); r2 = ((x - 2048)**2 + (y - 2048)**2) / 1900.0**2; "
        "disc = np.where(r2 < 1, 30000 * np.sqrt(np.clip(1 - r2, 0, 1)) ** 0.5, 200); "
        "spot = np.where((x - 2500)**2 + (y - 1700)**2 < 120**2, 0.3, 1.0); "
        "noise = np.random.default_rng(1).normal(0, 80, (4096, 4096)); "
        "data = (disc * spot + noise).clip(0, 32767).astype(np.int16); "
        "fits.PrimaryHDU(data).writeto('sun.fits'); "
        "open('sun.pgm', 'wb').write(b'P5\\\\n4096 4096\\\\n255\\\\n' + (data // 128).astype(np.uint8)[::-1].tobytes())\"";
    fitsReady_ = std::system((python + " >/dev/null 2>&1").c_str()) == 0;
    jp2Ready_ = fitsReady_ && std::system("opj_compress -i sun.pgm -o sun.jp2 >/dev/null 2>&1") == 0;
  }
  bool FitsReady() const { return fitsReady_; }
  bool Jp2Ready() const { return jp2Ready_; }

 private:
  TemporaryDirectory directory_;
  bool fitsReady_ = false, jp2Ready_ = false;
};

Files& TheFiles() {
  static Files files;
  return files;
}

// The seconds of one import of each file, kept for the ratio that libvips' own copy prints.
double importSeconds[2] = {0, 0};

void Import(benchmark::State& state, const std::string& file, int slot) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const Outcome<ImportedImage> read = ReadGreyImage(file, {});
    if (!read) {
      state.SkipWithError(read.reason().c_str());
      return;
    }
    benchmark::DoNotOptimize(FitToStore(read->grey, {}));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  importSeconds[slot] = total / static_cast<double>(state.iterations());
}

// The import as the store takes it: mapped row by row into the store, never a full-size grey
// picture (ReadStoreImage).
void ImportToStore(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    const Outcome<StoreImport> read = ReadStoreImage(file, {}, {});
    if (!read) {
      state.SkipWithError(read.reason().c_str());
      return;
    }
    benchmark::DoNotOptimize(read->store.grey.pixels.data());
  }
}

// Reading the file's bytes once, as `cat` does: the floor of any import of it.
void Cat(benchmark::State& state, const std::string& file) {
  for (auto _ : state)
    if (std::system(("cat " + file + " >/dev/null").c_str()) != 0) return state.SkipWithError("cat failed");
}

// libvips' command line reading the same file and writing it whole as a .v file.
void VipsCopy(benchmark::State& state, const std::string& file, int slot) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(("vips copy " + file + " copy.v >/dev/null 2>&1").c_str()) != 0) {
      state.SkipWithError("vips copy failed (libvips-tools)");
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double vipsSeconds = total / static_cast<double>(state.iterations());
  if (importSeconds[slot] > 0) state.counters["import_over_vips_copy"] = importSeconds[slot] / vipsSeconds;
}

void BM_ImportFits4096x4096(benchmark::State& state) {
  if (!TheFiles().FitsReady()) return state.SkipWithError("astropy could not make the FITS file (python3-astropy)");
  Import(state, "sun.fits", 0);
}
void BM_VipsCopyFits4096x4096(benchmark::State& state) {
  if (!TheFiles().FitsReady()) return state.SkipWithError("astropy could not make the FITS file (python3-astropy)");
  VipsCopy(state, "sun.fits", 0);
}
void BM_ImportFitsToStore4096x4096(benchmark::State& state) {
  if (!TheFiles().FitsReady()) return state.SkipWithError("astropy could not make the FITS file (python3-astropy)");
  ImportToStore(state, "sun.fits");
}
void BM_CatFits4096x4096(benchmark::State& state) {
  if (!TheFiles().FitsReady()) return state.SkipWithError("astropy could not make the FITS file (python3-astropy)");
  Cat(state, "sun.fits");
}
void BM_ImportJpeg2000_4096x4096(benchmark::State& state) {
  if (!TheFiles().Jp2Ready()) return state.SkipWithError("openjpeg could not make the JPEG 2000 file (libopenjp2-tools)");
  Import(state, "sun.jp2", 1);
}
void BM_VipsCopyJpeg2000_4096x4096(benchmark::State& state) {
  if (!TheFiles().Jp2Ready()) return state.SkipWithError("openjpeg could not make the JPEG 2000 file (libopenjp2-tools)");
  VipsCopy(state, "sun.jp2", 1);
}

// Each import runs before libvips' copy of the same file, which prints the ratio of the two.
BENCHMARK(BM_ImportFits4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsCopyFits4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportFitsToStore4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatFits4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportJpeg2000_4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsCopyJpeg2000_4096x4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
