#pragma once

#include <string>

// Converts the image file `fileName` of the current directory (FITS, JPEG 2000, TIFF, PNG, JPEG,
// PGM/PPM, WebP) into a store-sized picture, with the default grey mapping and scaled down to
// fit when it is larger, and saves it as App().imageName + ".VLS"; loading it is the caller's.
// "** CAKAJTE **" stands on the status line while it works. A file the import cannot read is
// refused with "!! Zly format obrazu !!" on the message line and its reason on standard error;
// then nothing is written and the answer is false. The image store is not touched either way.
// An image too large for the memory there is ends the program with run-time error 203, as the
// old program's heap overflow did, and writes nothing.
bool ImportImageFile(const std::string& fileName);
