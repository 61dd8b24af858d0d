// Arbitrary bytes, header and data, as the PCX file of the image "F", through the import.
// A clean end is a conversion, a refusal of the format (not one plane of 8-bit pixels, or an
// encoding other than 0 and 1), or a run-time error report for a file
// that ends too soon. Which of them it must be, and the exact image a conversion gives, follow
// from the format's rules, decoded here independently of the import.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_headless.h"
#include "fuzz/support/fuzz_scratch.h"
#include "image/image_store.h"
#include "app/pcx_import.h"

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kVlsBytes = kQuadrantCount * kQuadrantBytes;

int Int16At(std::string_view file, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(file[offset]) | static_cast<std::uint8_t>(file[offset + 1]) << 8);
}

// The pixels from low to high, in 16 bits as the file's fields are; below 1 means none.
int Extent(int low, int high) { return std::max(0, int{static_cast<std::int16_t>(high - low + 1)}); }

// Where the pixel of (column, row) stands in a VLS file: Q1 to Q4, each 255 rows of 256.
std::size_t VlsOffset(int column, int row) {
  const bool right = column > kQuadrantColumns, lower = row > kQuadrantRows;
  const int block = (lower ? 2 : 0) + (right ? 1 : 0);
  return static_cast<std::size_t>(block * kQuadrantBytes + ((lower ? row - kQuadrantRows : row) - 1) * kQuadrantColumns +
                                  (right ? column - kQuadrantColumns : column) - 1);
}

// The brightness of each byte value: the byte itself, unless a palette (the byte 12 and 256 RGB
// entries) follows the image data, which end at `dataEnd`, in the file's last 769 bytes and says
// something: then the entry's grey, its common value when r = g = b, else 0.299 r + 0.587 g +
// 0.114 b rounded. A palette says nothing when it is the grey ramp (k, k, k), the 6-bit ramp
// (k / 4 or 63 k / 255 rounded, grey) or one colour throughout.
std::array<char, 256> BrightnessTable(std::string_view file, std::size_t dataEnd) {
  std::array<char, 256> table;
  for (int k = 0; k < 256; ++k) table[k] = static_cast<char>(k);
  if (dataEnd + 769 > file.size() || file[file.size() - 769] != 12) return table;
  std::array<char, 256> grey;
  bool ramp = true, ramp6 = true, same = true;
  for (int k = 0; k < 256; ++k) {
    const auto entry = [&](int j, int c) { return static_cast<std::uint8_t>(file[file.size() - 768 + 3 * j + c]); };
    const bool plain = entry(k, 0) == entry(k, 1) && entry(k, 1) == entry(k, 2);
    ramp = ramp && plain && entry(k, 0) == k;
    const double sixBit = 63.0 * k / 255.0;
    ramp6 = ramp6 && plain && (entry(k, 0) == k / 4 || entry(k, 0) == static_cast<int>(sixBit + 0.5));
    for (int c = 0; c < 3; ++c) same = same && entry(k, c) == entry(0, c);
    grey[k] = static_cast<char>(plain ? entry(k, 0) : static_cast<int>(0.299 * entry(k, 0) + 0.587 * entry(k, 1) + 0.114 * entry(k, 2) + 0.5));
  }
  return ramp || ramp6 || same ? table : grey;
}

// The VLS file the import must write for the file, decoded here from the format's rules
// alone; empty when the file ends before the last row its header announces. Encoding 1: a byte
// of 192 or less is one pixel, a byte b above it a run of b - 192 pixels of the next byte, cut
// at the end of the row; encoding 0: every byte is a pixel. A row holds bytesPerLine pixels.
// The store keeps the first columns of each of its rows, as many as the picture is wide and the
// rows are long, through the brightness table, and is 0 elsewhere.
std::optional<std::string> ExpectedVls(std::string_view file) {
  const int width = Extent(Int16At(file, 4), Int16At(file, 8));
  const int height = Extent(Int16At(file, 6), Int16At(file, 10));
  const int bytesPerLine = Int16At(file, 66);
  const int storedColumns = std::min({width, bytesPerLine, kImageColumns});
  const bool runs = file[2] == 1;
  std::string indices(kVlsBytes, '\0');
  std::size_t next = kHeaderBytes;
  for (int row = 1; row <= height; ++row) {
    for (int column = 1; column <= bytesPerLine;) {
      if (next == file.size()) return std::nullopt;
      const auto code = static_cast<std::uint8_t>(file[next++]);
      int count = 1;
      char value = static_cast<char>(code);
      if (runs && code > 192) {
        if (next == file.size()) return std::nullopt;
        count = std::min(code - 192, bytesPerLine - column + 1);
        value = file[next++];
      }
      for (const int last = column + count; column < last; ++column)
        if (column <= storedColumns && row <= kImageRows) indices[VlsOffset(column, row)] = value;
    }
  }
  const std::array<char, 256> brightness = BrightnessTable(file, next);
  std::string vls(kVlsBytes, '\0');
  for (int row = 1; row <= std::min(height, kImageRows); ++row)
    for (int column = 1; column <= storedColumns; ++column)
      vls[VlsOffset(column, row)] = brightness[static_cast<std::uint8_t>(indices[VlsOffset(column, row)])];
  return vls;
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
  const bool complete = size >= kHeaderBytes;
  const bool oneBytePerPixel = complete && file[3] == 8 && file[65] == 1 && (file[2] == 0 || file[2] == 1);
  const std::optional<std::string> expected = oneBytePerPixel ? ExpectedVls(file) : std::nullopt;
  bool converted = false;
  try {
    converted = ImportPcx();
  } catch (const ProgramEnd& end) {
    Require(IsRuntimeError(end) && end.exitCode == 100, "the import ends only with run-time error 100");
    Require(!complete || (oneBytePerPixel && !expected), "only a file that ends too soon is an error");
    Require(scratch.Entries() == std::vector<std::string>{"F.PCX"}, "a file that ends too soon writes nothing");
    return 0;
  }
  if (!converted) {
    Require(complete && !oneBytePerPixel, "only files of another kind or encoding are refused");
    Require(scratch.Entries() == std::vector<std::string>{"F.PCX"}, "a refused file writes nothing");
    return 0;
  }
  Require(expected.has_value(), "a file that ends too soon is not converted");
  Require(scratch.Entries() == std::vector<std::string>{"F.PCX", "F.VLS"}, "a conversion adds F.VLS and nothing else");
  Require(scratch.ReadFile("F.VLS") == *expected, "F.VLS holds the decoded picture");
  for (int k = 1; k <= kQuadrantCount; ++k)
    Require(std::memcmp(expected->data() + (k - 1) * kQuadrantBytes, QuadrantBlock(k), kQuadrantBytes) == 0,
            "the store holds the decoded picture");
  return 0;
}
