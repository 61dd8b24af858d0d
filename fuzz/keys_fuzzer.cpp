// The whole program on the headless backend, typed by arbitrary key bytes: after the title and
// the selection of the image "vlastny", every input byte is one key. The scratch directory
// holds that image with a result file of a few records, and a PCX file "b" to convert. At every
// wait for a command key the state record and the files must be sound: the Region ordered and
// inside the image, the rasters and the filter in their ranges, the cursor inside the image,
// the result file at its end and every result file the program wrote a whole number of
// records, and no file but the images' own anywhere.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/command_loop.h"
#include "app/real6.h"
#include "app/result_file.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_headless.h"
#include "fuzz/support/fuzz_scratch.h"
#include "image/image_store.h"

namespace {

// Longer inputs are cut: a few hundred keys reach every command many times over.
constexpr std::size_t kMaxKeys = 400;
constexpr const char* kPrefix = "{Enter}vlastny{Enter}";

// The image typed in upper case, as the name prompt gives it, finds "vlastny.VLS" and makes
// its result file "VLASTNY.DAT", which is seeded here.
constexpr const char* kResultFile = "VLASTNY.DAT";

// A dark spot on a brighter ground, brightness growing with the distance from the middle.
std::string SpotImage() {
  std::string bytes(kQuadrantCount * kQuadrantBytes, '\0');
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) {
      const bool right = column > kQuadrantColumns, lower = row > kQuadrantRows;
      const int block = (lower ? 2 : 0) + (right ? 1 : 0);
      const int offset = block * kQuadrantBytes + ((lower ? row - kQuadrantRows : row) - 1) * kQuadrantColumns +
                         (right ? column - kQuadrantColumns : column) - 1;
      const double distance = std::hypot(column - 256.0, row - 255.0);
      bytes[offset] = static_cast<char>(static_cast<std::uint8_t>(std::min(255.0, distance * 1.5 + (column * row) % 7)));
    }
  return bytes;
}

std::string ResultRecords() {
  std::string bytes;
  for (const auto& [r, n] : {std::pair{8.0, 300.0}, {4.0, 1100.0}, {16.0, 80.0}, {2.0, 4000.0}, {32.0, 21.0}}) {
    for (const double value : {std::log(r), std::log(n)}) {
      const Real6 real = EncodeReal6(value);
      bytes.append(real.begin(), real.end());
    }
  }
  return bytes;
}

// A 24 x 6 picture of one plane of 8-bit pixels, each row one run and four literals.
std::string SmallPcx() {
  std::string file(128, '\0');
  const int width = 24, height = 6;
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;
  file[8] = static_cast<char>(width - 1), file[10] = static_cast<char>(height - 1);
  file[65] = 1, file[66] = static_cast<char>(width);
  for (int row = 0; row < height; ++row) {
    file += static_cast<char>(192 + 20);
    file += static_cast<char>(40 * row);
    file += std::string{'\x05', '\x50', '\x7F', '\x11'};
  }
  return file;
}

struct Seeds {
  std::string image = SpotImage();
  std::string records = ResultRecords();
  std::string pcx = SmallPcx();
};

const Seeds& SeedFiles() {
  static const Seeds seeds;
  return seeds;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// The only files the program may make here: the images' own VLS and result files.
bool IsImageFile(std::string_view name) {
  for (std::string_view image : {"vlastny", "b"})
    for (std::string_view extension : {".VLS", ".DAT", ".PCX"})
      if (EqualIgnoringCase(name, std::string(image) + std::string(extension))) return true;
  return false;
}

bool EndsWithDat(std::string_view name) { return name.size() > 4 && EqualIgnoringCase(name.substr(name.size() - 4), ".DAT"); }

void CheckFiles(const FuzzScratch& scratch) {
  Require(scratch.NothingBesideWork(), "no file is made outside the current directory");
  for (const std::string& name : scratch.Entries()) {
    Require(IsImageFile(name), "no file but an image's own is left in the directory");
    if (!EndsWithDat(name)) continue;
    const std::string bytes = scratch.ReadFile(name);
    const bool asSeeded = name == kResultFile && bytes == SeedFiles().records;
    Require(asSeeded || bytes.size() % kResultRecordBytes == 0, "a result file holds whole records");
  }
}

void CheckState() {
  const AppState& app = App();
  Require(1 <= app.regionX1 && app.regionX1 <= app.regionX2 && app.regionX2 <= kImageColumns, "the Region's columns");
  Require(1 <= app.regionY1 && app.regionY1 <= app.regionY2 && app.regionY2 <= kImageRows, "the Region's rows");
  Require(1 <= app.raster2 && app.raster2 <= app.raster1 && app.raster1 <= 256, "the rasters");
  Require(1 <= app.lastRaster2 && app.lastRaster2 <= app.lastRaster1 && app.lastRaster1 <= 256, "the last rasters");
  Require(1 <= app.cursorX && app.cursorX <= kImageColumns && 1 <= app.cursorY && app.cursorY <= kImageRows,
          "the cursor inside the image");
  Require(0 <= app.filterLow && app.filterLow <= app.filterHigh && app.filterHigh <= 255, "the FilterWindow");
  Require(!app.selectingRegion, "no region is being selected between commands");
  Require(app.imageName.size() <= 20 && app.resultFileName.size() <= 20, "names of at most 20 characters");
  Require(app.resultFileOpen == ResultFileIsOpen(), "the result file is open exactly when an image is selected");
  if (app.resultFileOpen) Require(ResultFilePosition() == ResultRecordCount(), "the result file stands at its end");
}

std::string KeyScript(const std::uint8_t* data, std::size_t size) {
  std::string script = kPrefix;
  for (std::size_t k = 0; k < std::min(size, kMaxKeys); ++k) script += "{Byte " + std::to_string(data[k]) + "}";
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  scratch.WriteFile("vlastny.VLS", SeedFiles().image);
  scratch.WriteFile(kResultFile, SeedFiles().records);
  scratch.WriteFile("b.PCX", SeedFiles().pcx);

  const ProgramEnd end = RunWholeProgram(KeyScript(data, size), [](headless::WaitKind kind, int) {
    if (kind != headless::WaitKind::Key || !WaitingForCommand()) return;
    CheckState();
    CheckFiles(scratch);
  });
  Require(end.exitCode == 0 && end.consoleLines.empty(), "the program ends cleanly: " + end.consoleLines);
  CheckFiles(scratch);
  return 0;
}
