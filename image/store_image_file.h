#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/grey_image.h"

// Moving a store-sized grey picture (512 x 510, row-major) to and from the .VLS layout: the
// four quadrant records Q1..Q4, each 255 rows of 256 bytes.

// The picture in the .VLS layout, 261120 bytes.
std::vector<std::uint8_t> VlsBytesOf(const GreyImage& store);

// The picture that the first 261120 bytes of a .VLS file hold.
GreyImage StoreImageOfVls(std::span<const std::uint8_t> vls);

// Saves the picture as the .VLS file `fileName` in the current directory, as SaveVls saves the
// image store (a new file put in place only when complete; a failure ends the program with its
// run-time error). The image store is not touched.
void SaveStoreImage(const GreyImage& store, const std::string& fileName);
