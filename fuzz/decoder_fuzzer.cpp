// Arbitrary bytes as a JPEG 2000 or a TIFF file through the import, which has libvips decode
// them in the decoder's process (image/decoding/decoder_process.h): the first byte chooses the
// name, the kind itself is told by the contents. Every input must end in a clear refusal naming
// the file or in a picture of the size it says, nothing written, and the same twice over: a
// second read gives the same refusal or the same levels, so a damaged file is never read one
// way one time and another way the next. A decoder that crashes, hangs or runs out of its memory
// is a refusal; only a failure of this process counts, and a decoder's out-of-memory end
// (std::bad_alloc here) under no limit of this process's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_scratch.h"
#include "fuzz/support/import_check.h"
#include "image/image_import.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  static const char* const kNames[] = {"F.jp2", "F.tif"};
  const std::string name = kNames[data[0] % 2];
  scratch.WriteFile(name, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  const Outcome<ImportedImage> first = ReadGreyImage(name, {});
  Require(scratch.Entries() == std::vector<std::string>{name}, "the import writes nothing");
  RequireClearImport(first, name);
  const Outcome<ImportedImage> second = ReadGreyImage(name, {});
  Require(static_cast<bool>(first) == static_cast<bool>(second), "a second read reads or refuses as the first did");
  if (!first) Require(first.reason() == second.reason(), "a second read gives the same refusal");
  if (first)
    Require(first->grey.width == second->grey.width && first->grey.height == second->grey.height &&
                first->grey.pixels == second->grey.pixels,
            "a second read gives the same levels");
  return 0;
}
