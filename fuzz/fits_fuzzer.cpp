// Arbitrary bytes as a FITS file through the import, read twice: as they are (F.fits) and
// gzip-compressed (G.fits.gz). Every input must end in a clear refusal naming the file, or in a
// grey picture of the size it says; nothing is written; and the compressed file must give what
// the plain one gives, for the inflation stops only where the reader has what it needs.
// Tile-compressed images are decompressed by the tile decoder in a process of its own, so a
// decoder that a crafted tile breaks shows here as a refusal, never as a crash of this process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_scratch.h"
#include "fuzz/support/gzip_bytes.h"
#include "fuzz/support/import_check.h"
#include "image/image_import.h"

// A damaged header can make CFITSIO ask for an absurd amount of memory; it tests what it gets
// and reports the failure. The sanitizer lets such a request fail as the system's allocator
// would, instead of ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzScratch scratch;
  const ScratchVisit visit(scratch);
  WriteFitsPlainAndGzipped(scratch, std::string_view(reinterpret_cast<const char*>(data), size));

  const Outcome<ImportedImage> plain = ReadGreyImage("F.fits", {});
  const Outcome<ImportedImage> inflated = ReadGreyImage("G.fits.gz", {});
  Require(scratch.Entries() == std::vector<std::string>{"F.fits", "G.fits.gz"}, "the import writes nothing");
  RequireClearImport(plain, "F.fits");
  RequireClearImport(inflated, "G.fits.gz");
  Require(static_cast<bool>(plain) == static_cast<bool>(inflated), "the gzip-compressed file reads as the plain one");
  if (plain) {
    Require(plain->grey.width == inflated->grey.width && plain->grey.height == inflated->grey.height &&
                plain->grey.pixels == inflated->grey.pixels,
            "the gzip-compressed file gives the plain one's picture");
  }
  return 0;
}
