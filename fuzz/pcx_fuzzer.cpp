// Arbitrary bytes, header and data, as the PCX file of the image "F", through the import.
// A clean end is a conversion, a refusal of the format, or a run-time error report for a file
// that ends too soon; what the import leaves behind is checked in each case.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_headless.h"
#include "fuzz/support/fuzz_scratch.h"
#include "image/image_store.h"
#include "image/pcx_import.h"

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kVlsBytes = kQuadrantCount * kQuadrantBytes;

int Int16At(std::string_view file, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(file[offset]) | static_cast<std::uint8_t>(file[offset + 1]) << 8);
}

// The pixels from low to high, in 16 bits as the file's fields are; below 1 means none.
int Extent(int low, int high) { return std::max(0, int{static_cast<std::int16_t>(high - low + 1)}); }

// True when the pixels of the row from `first` to the last column are 0. Compared a half row at
// a time, so that checking the whole store stays cheap.
bool ZeroFromColumn(int row, int first) {
  static const std::array<std::uint8_t, kQuadrantColumns> zeros{};
  const bool lower = row > kQuadrantRows;
  const int offset = ((lower ? row - kQuadrantRows : row) - 1) * kQuadrantColumns;
  for (int half = 0; half < 2; ++half) {
    const std::uint8_t* pixels = QuadrantBlock((lower ? 3 : 1) + half) + offset;
    const int skip = std::clamp(first - 1 - half * kQuadrantColumns, 0, kQuadrantColumns);
    if (std::memcmp(pixels + skip, zeros.data(), kQuadrantColumns - skip) != 0) return false;
  }
  return true;
}

// Every pixel outside the columns and rows the picture covers is 0, and the saved file holds
// the store exactly.
void CheckConverted(const FuzzScratch& scratch, std::string_view file) {
  const int width = std::min(Extent(Int16At(file, 4), Int16At(file, 8)), std::max(Int16At(file, 66), 0));
  const int height = Extent(Int16At(file, 6), Int16At(file, 10));
  for (int row = 1; row <= kImageRows; ++row)
    Require(ZeroFromColumn(row, row > height ? 1 : width + 1), "the store is 0 outside the picture");

  Require(scratch.Entries() == std::vector<std::string>{"F.PCX", "F.VLS"}, "a conversion adds F.VLS and nothing else");
  const std::string vls = scratch.ReadFile("F.VLS");
  Require(vls.size() == kVlsBytes, "F.VLS holds four whole records");
  for (int k = 1; k <= kQuadrantCount; ++k)
    Require(std::memcmp(vls.data() + (k - 1) * kQuadrantBytes, QuadrantBlock(k), kQuadrantBytes) == 0,
            "F.VLS holds the store");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  scratch.WriteFile("F.PCX", file);

  HeadlessCommandSession session("");
  App().imageName = "F";
  bool converted = false;
  try {
    converted = ImportPcx();
  } catch (const ProgramEnd& end) {
    Require(IsRuntimeError(end), "the import ends only with a run-time error report");
    Require(end.exitCode == 100, "the only file error of a readable file is a read past its end");
    Require(scratch.Entries() == std::vector<std::string>{"F.PCX"}, "a file that ends too soon writes nothing");
    return 0;
  }
  if (!converted) {
    Require(size >= kHeaderBytes && !(file[3] == 8 && file[65] == 1), "only files of another kind are refused");
    Require(scratch.Entries() == std::vector<std::string>{"F.PCX"}, "a refused file writes nothing");
    return 0;
  }
  Require(file[3] == 8 && file[65] == 1, "only one plane of 8-bit pixels is converted");
  CheckConverted(scratch, file);
  return 0;
}
