// The whole program on the headless backend, typed by arbitrary key bytes: after the title and
// the selection of the image "vlastny", every input byte is one key. The scratch directory
// holds that image with a result file of a few records, and a PCX file "b" to convert, whose
// result file ends in a cut-short record.
//
// At every wait for a command key the state record and the files must be sound: the Region
// ordered and inside the image, the rasters and the filter in their ranges, the cursor inside
// the image, the result file at its end, every result file the program wrote an even number of
// whole records (measurements are pairs, written whole or not at all), and no file but the
// images' own anywhere. The command that has just ended is checked
// too: only a measurement writes records, two that hold its points; the graph, the listing,
// the catalogue and the cursor leave the screen as they promise; the band below the panels is
// clear.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "app/command_loop.h"
#include "core/real6.h"
#include "core/result_file.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_headless.h"
#include "fuzz/support/fuzz_scratch.h"
#include "fuzz/support/screen_check.h"
#include "image/image_store.h"
#include "platform/directory.h"
#include "platform/video_memory.h"

namespace {

// Longer inputs are cut: a few hundred keys reach every command many times over.
constexpr std::size_t kMaxKeys = 400;

// The image typed in upper case, as the name prompt gives it, finds "vlastny.VLS" and makes
// its result file "VLASTNY.DAT", which is seeded here with three measurements. The PCX image "b"
// finds "b.DAT", which holds one measurement and a cut-short record after it.
constexpr const char* kResultFile = "VLASTNY.DAT";
constexpr const char* kCutResultFile = "b.DAT";
constexpr std::size_t kCutResultBytes = 29;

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
  for (const auto& [r, n] : {std::pair{8.0, 300.0}, {4.0, 1100.0}, {16.0, 80.0}, {2.0, 4000.0}, {32.0, 21.0}, {1.0, 16000.0}}) {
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

void CheckFiles(const FuzzScratch& scratch) {
  Require(scratch.NothingBesideWork(), "no file is made outside the current directory");
  for (const std::string& name : scratch.Entries()) {
    Require(IsImageFile(name), "no file but an image's own is left in the directory");
    if (!EndsWithIgnoringCase(name, ".DAT")) continue;
    const std::string bytes = scratch.ReadFile(name);
    const bool asSeeded = name == kCutResultFile && bytes == SeedFiles().records.substr(0, kCutResultBytes);
    Require(asSeeded || bytes.size() % kResultRecordBytes == 0, "a result file holds whole records");
    Require(bytes.size() / kResultRecordBytes % 2 == 0, "a result file holds whole pairs");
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

// The keys of a run: the title key, the image name and Enter, then the input bytes.
std::vector<std::uint8_t> RunKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> keys = {13, 'v', 'l', 'a', 's', 't', 'n', 'y', 13};
  keys.insert(keys.end(), data, data + std::min(size, kMaxKeys));
  return keys;
}

// Each key is one script item, so that the n-th wait for a key is fed the n-th key.
std::string KeyScript(const std::vector<std::uint8_t>& keys) {
  std::string script;
  for (const std::uint8_t key : keys) script += "{Byte " + std::to_string(key) + "}";
  return script;
}

constexpr ScreenRect kBand{0, 380, 639, 470};
constexpr ScreenRect kMessageLine{445, 355, 639, 370};
constexpr ScreenRect kImageView{3, 3, 258, 257};
constexpr ScreenRect kRowProfileStrip{3, 266, 258, 330};
constexpr ScreenRect kColumnProfileStrip{267, 3, 331, 257};

// The records of the open result file as its bytes on disk.
std::string ResultFileBytes(const FuzzScratch& scratch) {
  return scratch.ReadFile(FindEntry(App().resultFileName).value_or(App().resultFileName));
}

bool Near(double value, double expected) { return std::fabs(value - expected) <= 1e-9 * std::max(1.0, std::fabs(expected)); }

// What is known when a command starts, to check what it did once it has ended.
struct CommandStart {
  std::uint8_t key = 0;
  video::Page screen{};
  std::string resultFileName;
  std::string records;
};

// The pairs the measurements of this run appended and U has not taken back, the last one last,
// as the file length after each, and the file they went to: a measurement in another file
// starts the list anew, and coming back to this one without measuring keeps it.
struct OwnPairs {
  std::string file;
  std::vector<std::size_t> lengthsAfter;
};

// The measurement appends the two points of its rasters exactly when it found a dimension; U
// takes back the last pair a measurement of this run appended, only while that pair ends the
// file; no other command changes a record.
void CheckRecords(const FuzzScratch& scratch, const CommandStart& start, OwnPairs& own) {
  const AppState& app = App();
  if (!app.resultFileOpen || app.resultFileName != start.resultFileName) return;
  const std::string records = ResultFileBytes(scratch);
  // A cut-short last record is no record: the first new one is written over it.
  const std::string wholeRecords = start.records.substr(0, start.records.size() / kResultRecordBytes * kResultRecordBytes);
  const bool measured = start.key == 'V' && app.count1 > 0 && app.count2 > 0 && app.raster1 != app.raster2;
  if (start.key == 'U' && records != start.records) {
    const bool ownPairLast = EqualIgnoringCase(own.file, start.resultFileName) && !own.lengthsAfter.empty() &&
                             own.lengthsAfter.back() == start.records.size();
    Require(ownPairLast && records == start.records.substr(0, start.records.size() - 2 * kResultRecordBytes),
            "U takes back only this run's last pair, while it is the file's last");
    own.lengthsAfter.pop_back();
    return;
  }
  if (!measured) {
    Require(records == start.records, "only a measurement writes records");
    return;
  }
  Require(records.size() == wholeRecords.size() + 2 * kResultRecordBytes && records.starts_with(wholeRecords),
          "a measurement appends two records");
  if (!EqualIgnoringCase(own.file, start.resultFileName)) own = {start.resultFileName, {}};
  own.lengthsAfter.push_back(records.size());
  const auto real = [&records](std::size_t fromEnd) {
    Real6 bytes;
    std::copy_n(records.end() - static_cast<std::ptrdiff_t>(fromEnd), bytes.size(), bytes.begin());
    return DecodeReal6(bytes);
  };
  Require(Near(real(24), std::log(app.raster1)) && Near(real(18), std::log(app.count1)) &&
              Near(real(12), std::log(app.raster2)) && Near(real(6), std::log(app.count2)),
          "the records are (ln R, ln N) of both rasters");
}

// What the screen must look like after the commands that promise to leave it as they found it.
void CheckScreen(const CommandStart& start) {
  switch (start.key) {
    case 'G':
      Require(start.records.size() < kResultRecordBytes ? SameOutside(start.screen, {kMessageLine})
                                                        : SameOutside(start.screen, {}),
              "the graph puts back what it covered");
      break;
    case 'L':
    case 'S':
      Require(SameOutside(start.screen, {kBand, kMessageLine}), "the listing and the catalogue keep to their band");
      break;
    case 'J':
      Require(SameInside(start.screen, kImageView), "the cross-hair leaves the image view as it was");
      Require(Blank(kRowProfileStrip) && Blank(kColumnProfileStrip), "the profiles are cleared");
      break;
    default:
      break;
  }
  Require(Blank(kBand), "the band is clear between commands");
  Require(OnlyColourIndices(), "the screen holds colour indices 0..15 only");
}

// Follows the run key by key: at every wait for a command key it checks the command that has
// just ended and notes how the next one starts.
class RunChecker {
 public:
  RunChecker(const FuzzScratch& scratch, const std::vector<std::uint8_t>& keys) : scratch_(scratch), keys_(keys) {}

  void AtKeyWait() {
    const std::size_t next = keysFed_++;
    if (!WaitingForCommand()) return;
    // The command loop reads an extended key whole: the wait for its scan code is inside that
    // one key, whatever byte the scan code is ("V" after a 0 is no measurement).
    if (scanCodeNext_) {
      scanCodeNext_ = false;
      return;
    }
    CheckState();
    CheckFiles(scratch_);
    if (started_) {
      CheckRecords(scratch_, start_, own_);
      CheckScreen(start_);
    }
    started_ = next < keys_.size();
    if (!started_) return;
    const std::uint8_t key = keys_[next];
    scanCodeNext_ = key == 0;
    start_.key = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    start_.screen = video::Vram().pages[0];
    start_.resultFileName = App().resultFileName;
    start_.records = App().resultFileOpen ? ResultFileBytes(scratch_) : std::string();
  }

 private:
  const FuzzScratch& scratch_;
  const std::vector<std::uint8_t>& keys_;
  std::size_t keysFed_ = 0;
  bool started_ = false;
  bool scanCodeNext_ = false;
  CommandStart start_;
  OwnPairs own_;
};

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
  scratch.WriteFile(kCutResultFile, SeedFiles().records.substr(0, kCutResultBytes));
  scratch.WriteFile("b.PCX", SeedFiles().pcx);

  const std::vector<std::uint8_t> keys = RunKeys(data, size);
  RunChecker checker(scratch, keys);
  const ProgramEnd end = RunWholeProgram(KeyScript(keys), [&checker](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key) checker.AtKeyWait();
  });
  Require(end.exitCode == 0 && end.consoleLines.empty(), "the program ends cleanly: " + end.consoleLines);
  CheckFiles(scratch);
  return 0;
}
