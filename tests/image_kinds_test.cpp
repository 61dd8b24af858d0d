/*
 * Runs one table of file names through both ImageExtensionOf and TypedImageNameOf, so the kind
 * found and the name left once the extension is cut are checked against each other.
 */
#include "core/image_kinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/image_names.h"

TEST(ImageKindsTest, TheLongestExtensionNamesTheKindInAnyLetterCase) {
  const struct {
    // Taken from __LINE__ in each row, so a failure's trace points at the row and not at the
    // shared loop.
    int line;
    const char* name;
    std::optional<ImageKind> kind;
    const char* stem;  // as the import names it, checked through TypedImageNameOf
  } cases[] = {
      {__LINE__, "sun.fits", ImageKind::Fits, "SUN"},
      {__LINE__, "sun.FITS.GZ", ImageKind::Fits, "SUN"},
      {__LINE__, "sun.fits.fz", ImageKind::Fits, "SUN"},  // not sun.fits by ".fz"
      {__LINE__, "sun.fz", ImageKind::Fits, "SUN"},
      {__LINE__, "sun.jp2", ImageKind::Jpeg2000, "SUN"},
      {__LINE__, "sun.Tiff", ImageKind::Tiff, "SUN"},
      {__LINE__, "sun.vls", ImageKind::Vls, "SUN"},
      {__LINE__, "sun.pcx", ImageKind::Pcx, "SUN"},
      {__LINE__, "sun.gz", std::nullopt, nullptr},
      {__LINE__, "sun", std::nullopt, "SUN"},
      {__LINE__, ".png", ImageKind::Png, ""},  // an extension alone names no image
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<ImageExtension> found = ImageExtensionOf(c.name);
    EXPECT_EQ(found.has_value(), c.kind.has_value());
    // A presence mismatch has already failed above; this guard keeps either empty optional from
    // being dereferenced.
    if (found && c.kind) {
      EXPECT_EQ(found->kind, *c.kind);
    }
    // Null, as for sun.gz, skips the name check, while "" is still compared and demands an empty
    // name.
    if (c.stem != nullptr) {
      EXPECT_EQ(TypedImageNameOf(c.name), c.stem);
    }
  }
}
