// Arbitrary bytes as a PNG file through the PNG reader, checked against the libvips reader:
// whatever the PNG reader takes, libvips must take too and give the same plane to the bit; a
// refusal says why. The first byte of the input chooses whether every chunk's CRC is made right
// first, so that the fuzzer's changes reach the header, the palette and the compressed rows
// instead of ending at their CRCs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_scratch.h"
#include "image/image_limits.h"
#include "image/png_reader.h"
#include "tests/support/vips_reference.h"
#include "tests/support/png_files.h"
#include "tests/support/outcome_value.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

namespace {

bool SaysWhy(const std::string& error) {
  return error.rfind("cannot be read: ", 0) == 0 || error.rfind("the image of ", 0) == 0;
}

bool SamePlanes(const SamplePlane& ours, const SamplePlane& vips) {
  return ours.type == vips.type && ours.width == vips.width && ours.height == vips.height && ours.kind == vips.kind &&
         ours.samples == vips.samples && ours.scale == vips.scale && ours.zero == vips.zero && ours.blank == vips.blank &&
         ours.rowsFromBottom == vips.rowsFromBottom && ours.header == vips.header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  std::vector<std::uint8_t> png(data + 1, data + size);
  if ((data[0] & 1) != 0)
    for (const PngChunk& chunk : PngChunks(png)) FixChunkCrc(png, chunk);
  scratch.WriteFile("F.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));

  std::string error;
  const std::optional<SamplePlane> plane = ValueOf(ReadPng("F.png"), &error);
  if (!plane) {
    Require(SaysWhy(error) && error.size() > 16, "a refusal says why");
    return 0;
  }
  Require(error.empty(), "a plane comes without an error");
  Require(ImportSizeFits(plane->width, plane->height), "a plane has the sizes the import takes");
  Require(plane->samples.size() == plane->SampleCount() * static_cast<std::size_t>(SampleBytes(plane->type)),
          "a plane holds width x height samples");
  std::string vipsError;
  const std::optional<SamplePlane> vips = ValueOf(ReadWithVips("F.png"), &vipsError);
  Require(vips.has_value(), "what the PNG reader reads, libvips reads");
  Require(SamePlanes(*plane, *vips), "the PNG reader gives the plane libvips gives");
  return 0;
}
