// What reading a picture in the decoder's process costs: the import's read of a TIFF, a JPEG and a
// JPEG 2000 frame, 512 x 512 and 4096 x 4096 (the decoder started, libvips loaded there, the
// samples mapped back), against libvips decoding the same file in this process, as the import
// once did. The ratio is the counter over_in_process of each decoder row.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "image/image_import.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/vips_reference.h"
#include "tests/support/outcome_value.h"

namespace {

// The frames, made once by libvips' command line in a temporary directory that is current while
// the benchmarks run: a solar disc of 16-bit samples for the TIFF (deflated strips) and the JPEG
// 2000 (lossless, tiles of 1024), of 8-bit samples for the JPEG.
class Frames {
 public:
  Frames() {
    for (int side : {512, 4096}) {
      const std::string s = std::to_string(side), r = std::to_string(side * 45 / 100), c = std::to_string(side / 2);
      const std::string disc = "/usr/bin/python3 -c \"import numpy as np; y, x = np.mgrid[0:" + s + ", 0:" + s + "]; " +
                               "d = np.where((x - " + c + ")**2 + (y - " + c + ")**2 < " + r + "**2, 30000, 200) + np.random.default_rng(1).integers(0, 800, (" + s + ", " + s + ")); " +
                               "open('disc" + s + ".pgm', 'wb').write(b'P5 " + s + " " + s + " 65535\\\\n' + d.astype('>u2').tobytes())\"";
      const std::string make = disc + " && vips copy disc" + s + ".pgm 'disc" + s + ".tif[compression=deflate]'" +
                               " && vips copy disc" + s + ".pgm 'disc" + s + ".jp2[lossless,tile-width=1024,tile-height=1024]'" +
                               " && vips cast disc" + s + ".pgm disc8.v uchar --shift && vips copy disc8.v 'disc" + s + ".jpg[Q=90]'";
      ready_ = ready_ && std::system((make + " >/dev/null 2>&1").c_str()) == 0;
    }
  }
  bool Ready() const { return ready_; }

 private:
  TemporaryDirectory directory_;
  bool ready_ = true;
};

Frames& TheFrames() {
  static Frames frames;
  return frames;
}

std::map<std::string, double> inProcessSeconds;

std::string FrameName(const benchmark::State& state, const char* extension) {
  return "disc" + std::to_string(state.range(0)) + "." + extension;
}

void InProcess(benchmark::State& state, const char* extension) {
  if (!TheFrames().Ready()) return state.SkipWithError("libvips' command line could not make the frames (libvips-tools)");
  const std::string name = FrameName(state, extension);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const std::optional<SamplePlane> plane = ValueOf(ReadWithVips(name), &error);
    if (!plane) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(plane->samples.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  inProcessSeconds[name] = total / static_cast<double>(state.iterations());
}

void ThroughDecoder(benchmark::State& state, const char* extension) {
  if (!TheFrames().Ready()) return state.SkipWithError("libvips' command line could not make the frames (libvips-tools)");
  const std::string name = FrameName(state, extension);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const Outcome<SamplePlane> source = ReadSourceImage(name);
    if (!source) return state.SkipWithError(source.reason().c_str());
    benchmark::DoNotOptimize(source->samples.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (inProcessSeconds[name] > 0) state.counters["over_in_process"] = total / static_cast<double>(state.iterations()) / inProcessSeconds[name];
}

// The decoder runs in another process: the time on the clock is what the user waits. Each
// in-process row runs before its decoder row, which divides by it.
BENCHMARK_CAPTURE(InProcess, Tiff, "tif")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ThroughDecoder, Tiff, "tif")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(InProcess, Jpeg, "jpg")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ThroughDecoder, Jpeg, "jpg")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(InProcess, Jpeg2000, "jp2")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ThroughDecoder, Jpeg2000, "jp2")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
