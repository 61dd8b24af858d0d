/*
 * Checks either side of an import's outcome, ending the run at the first breach.
 */
#include "fuzz/support/import_check.h"

#include "fuzz/support/fuzz_check.h"

void RequireClearImport(const Outcome<ImportedImage>& outcome, const std::string& name) {
  if (!outcome) {
    // For F.fits the reason must start with "F.fits: " and exceed those 8 characters, so a bare
    // prefix fails.
    Require(outcome.reason().rfind(name + ": ", 0) == 0 && outcome.reason().size() > name.size() + 2,
            "a refusal names the file and the reason");
    return;
  }
  const GreyImage& grey = outcome->grey;
  Require(grey.width >= 1 && grey.height >= 1, "an image has pixels");
  Require(grey.pixels.size() == static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height),
          "an image holds width x height levels");
  Require(!outcome->description.empty(), "an image is described");
}
