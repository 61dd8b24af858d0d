#pragma once

#include <string>

// Converts the image file `fileName` of the current directory (FITS, JPEG 2000, TIFF, PNG, JPEG,
// PGM/PPM, WebP) into the image store, with the default grey mapping and scaled down to fit
// when it is larger, and saves the store as App().imageName + ".VLS". "** CAKAJTE **" stands on
// the status line while it works. A file the import cannot read is refused with
// "!! Zly format obrazu !!" on the message line and its reason on standard error; then nothing
// is written, the store keeps the current image, and the answer is false.
bool ImportImageFile(const std::string& fileName);
