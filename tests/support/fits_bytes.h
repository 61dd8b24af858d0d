#pragma once

#include <cstdint>
#include <string>
#include <vector>

// FITS files built byte by byte, so that a test can write what no FITS library would: cards of
// any bytes, lying structure keywords.

// Cards of 80 bytes from texts, each padded with blanks (a longer text is cut), an END card
// after them and blanks to a whole block of 2880 bytes.
std::string FitsHeaderBlocks(const std::vector<std::string>& cards);

// A card "KEYWORD = value" in the fixed format: the keyword in columns 1-8, "= " in 9-10 and
// the value right-justified in columns 11-30 (a string starts in column 11).
std::string FitsCard(const std::string& keyword, const std::string& value);

// Big-endian samples of BITPIX `bitpix` padded to a whole block, from values given as doubles
// (integers cast to the stored type).
std::string FitsDataBlocks(int bitpix, const std::vector<double>& values);
