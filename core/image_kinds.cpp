/*
 * Finds a file name's image format by trying every table entry and keeping the longest match.
 */
#include "core/image_kinds.h"

#include "platform/directory.h"

std::optional<ImageExtension> ImageExtensionOf(std::string_view fileName) {
  std::optional<ImageExtension> longest;
  for (const ImageExtension& entry : kImageExtensions) {
    const bool ends = EndsWithIgnoringCase(fileName, entry.extension) || EqualIgnoringCase(fileName, entry.extension);
    // For "A.fits.fz" both ".fz" and ".fits.fz" match; 8 characters beat 3.
    if (ends && (!longest || entry.extension.size() > longest->extension.size())) longest = entry;
  }
  return longest;
}
