// Arbitrary bytes as an image file through the general import: the first byte chooses whether
// the rest is named as a FITS, a PNG or a TIFF file (the kind itself is told by the contents,
// as a user's misnamed file would be). Every input must end in a clear refusal naming the file,
// or in a grey picture of the size it says that fits into the store; nothing is written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_scratch.h"
#include "fuzz/support/import_check.h"
#include "image/image_import.h"
#include "image/image_store.h"
#include "image/store_fit.h"

// A damaged header can make CFITSIO ask for an absurd amount of memory (petabytes for a tile
// table); it tests what it gets and reports the failure, which the import passes on as a
// refusal. The sanitizer lets such a request fail as the system's allocator would, instead of
// ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  static const char* const kNames[] = {"F.fits", "F.png", "F.tif"};
  const std::string name = kNames[data[0] % 3];
  scratch.WriteFile(name, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  const Outcome<ImportedImage> outcome = ReadGreyImage(name, {});
  Require(scratch.Entries() == std::vector<std::string>{name}, "the import writes nothing");
  RequireClearImport(outcome, name);
  if (!outcome) return 0;
  const GreyImage& grey = outcome->grey;
  const Outcome<StoreImage> fitted = FitToStore(grey, {});
  Require(fitted && fitted->grey.width == kImageColumns && fitted->grey.height == kImageRows &&
              fitted->grey.pixels.size() == static_cast<std::size_t>(kImageColumns) * kImageRows,
          "every image fits into the store");
  return 0;
}
