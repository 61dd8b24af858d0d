/*
 * Checks an import's outcome by one of two sets of rules, chosen by whether it carries an image.
 */
#include "fuzz/support/import_check.h"

#include "fuzz/support/fuzz_check.h"

void RequireClearImport(const ImportOutcome& outcome, const std::string& name) {
  if (!outcome.image) {
    // The 2 counts the colon and the blank: for "F.png" the error must be longer than 7
    // characters.
    Require(outcome.error.rfind(name + ": ", 0) == 0 && outcome.error.size() > name.size() + 2,
            "a refusal names the file and the reason");
    return;
  }
  Require(outcome.error.empty(), "an image comes without an error");
  const GreyImage& grey = outcome.image->grey;
  Require(grey.width >= 1 && grey.height >= 1, "an image has pixels");
  // Both sides are widened before multiplying, so the product is not formed in int.
  Require(grey.pixels.size() == static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height),
          "an image holds width x height levels");
  Require(!outcome.image->description.empty(), "an image is described");
}
