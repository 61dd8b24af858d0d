#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_state.h"
#include "image/image_store.h"
#include "image/pcx_decode.h"
#include "app/pcx_import.h"
#include "image/test_image.h"
#include "platform/byte_reader.h"
#include "tests/support/headless_display.h"
#include "tests/support/temporary_directory.h"

namespace {

constexpr int kPictureSide = 4096;

// A sunspot-like grey picture: a bright disc background with a dark umbra and a penumbra
// ring, and a little noise, so that runs are short as in real images.
std::string SunspotPgm() {
  std::string file = "P5\n" + std::to_string(kPictureSide) + " " + std::to_string(kPictureSide) + "\n255\n";
  std::uint32_t noise = 1;
  for (int y = 0; y < kPictureSide; ++y)
    for (int x = 0; x < kPictureSide; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int dx = x - kPictureSide / 2, dy = y - kPictureSide / 2;
      const int distance2 = dx * dx + dy * dy;
      const int base = distance2 < 600 * 600 ? 40 : distance2 < 1200 * 1200 ? 100 : 160 + 60 * x / kPictureSide;
      file += static_cast<char>(base + (noise >> 29));
    }
  return file;
}

// A temporary directory, current while the benchmarks run, with a headless display, the image
// store and the PCX file that ImageMagick writes for the picture. Everything goes when the
// program ends.
class Workspace {
 public:
  Workspace() {
    std::ofstream("sunspot.pgm", std::ios::binary) << SunspotPgm();
    const int status = std::system(
        "convert sunspot.pgm -define png:compression-level=1 -define png:color-type=0 -define png:bit-depth=8 sunspot.png"
        " && convert sunspot.png -set colorspace sRGB -type Palette SUN.PCX");
    available_ = status == 0;
    if (available_) pcxBytes_ = static_cast<std::int64_t>(std::filesystem::file_size("SUN.PCX"));

    std::string error;
    StartHeadlessDisplay("", &error);
    App().imageName = "SUN";
  }
  ~Workspace() { StopHeadlessDisplay(); }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  bool PcxAvailable() const { return available_; }
  std::int64_t PcxBytes() const { return pcxBytes_; }

 private:
  TemporaryDirectory directory_;
  bool available_ = false;
  std::int64_t pcxBytes_ = 0;
};

Workspace& TheWorkspace() {
  static Workspace workspace;
  return workspace;
}

// The whole import: decoding every row of the file, the status blinking, and the .VLS save.
void BM_ImportPcx4096(benchmark::State& state) {
  const Workspace& workspace = TheWorkspace();
  if (!workspace.PcxAvailable()) {
    state.SkipWithError("ImageMagick's convert could not make the PCX file (scripts/install-deps.sh)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ImportPcx());
  state.SetBytesProcessed(state.iterations() * workspace.PcxBytes());
}
BENCHMARK(BM_ImportPcx4096)->Unit(benchmark::kMillisecond);

// The decoding alone: the rows of the same file through the line buffer.
void BM_DecodePcxRows4096(benchmark::State& state) {
  const Workspace& workspace = TheWorkspace();
  if (!workspace.PcxAvailable()) {
    state.SkipWithError("ImageMagick's convert could not make the PCX file (scripts/install-deps.sh)");
    return;
  }
  PcxLine line;
  for (auto _ : state) {
    ByteReader file("SUN.PCX");
    std::uint8_t header[128];
    file.ReadBytes(header, sizeof header);
    for (int row = 0; row < kPictureSide; ++row) DecodePcxLine(file, kPictureSide, line);
    benchmark::DoNotOptimize(line.data());
    file.Close();
  }
  state.SetBytesProcessed(state.iterations() * workspace.PcxBytes());
}
BENCHMARK(BM_DecodePcxRows4096)->Unit(benchmark::kMillisecond);

// The T command: 261120 draws and the .VLS save.
void BM_MakeTestImage(benchmark::State& state) {
  TheWorkspace();
  ResetTestImageGenerator();
  for (auto _ : state) MakeTestImage();
  state.SetBytesProcessed(state.iterations() * kImageColumns * kImageRows);
}
BENCHMARK(BM_MakeTestImage)->Unit(benchmark::kMillisecond);

}  // namespace
