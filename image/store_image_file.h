#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/grey_image.h"
#include "platform/outcome.h"

// Moving a store-sized grey picture (512 x 510, row-major) to and from the .VLS layout: the
// four quadrant records Q1..Q4, each 255 rows of 256 bytes.

// The picture in the .VLS layout, 261120 bytes.
std::vector<std::uint8_t> VlsBytesOf(const GreyImage& store);

// The picture that the first 261120 bytes of a .VLS file hold.
GreyImage StoreImageOfVls(std::span<const std::uint8_t> vls);

// Writes the picture as the .VLS file `fileName` in the current directory, as SaveVls saves the
// image store (a new file put in place only when complete, replacing_file.h). The image store is
// not touched. A failure leaves the file as it was; its exit code is the run-time error (the
// failing step's errno, 101 for the data) with the reason "NAME: words", or 128 + N with no
// reason when ending signal N arrived meanwhile.
Outcome<void> WriteStoreImage(const GreyImage& store, const std::string& fileName);

// WriteStoreImage for the window program: a failure ends the program with its run-time error
// (or the signal's exit code).
void SaveStoreImage(const GreyImage& store, const std::string& fileName);
