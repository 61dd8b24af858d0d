#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A FITS file of one image of unsigned bytes (BITPIX = 8), made without a FITS library: the
// header's keyrecords of 80 characters, END, blanks to a whole block of 2880 bytes, then the
// rows, the first FITS row (the bottom) first, and zeros to a whole block.

// The keyrecords "KEYWORD = value / comment", each 80 characters; a text is quoted with its
// quotes doubled, cut to what one keyrecord holds, and any byte outside printable ASCII becomes
// '?'; a real is written in the fewest digits that read back to it.
std::string FitsTextCard(std::string_view keyword, std::string_view text, std::string_view comment = {});
std::string FitsRealCard(std::string_view keyword, double value, std::string_view comment = {});
std::string FitsWholeCard(std::string_view keyword, std::int64_t value, std::string_view comment = {});
// A COMMENT or HISTORY keyrecord, cut to 72 characters.
std::string FitsCommentaryCard(std::string_view keyword, std::string_view text);

// The keyword of a keyrecord, without its trailing blanks.
std::string_view FitsCardKeyword(std::string_view card);

// The file: the mandatory keys (SIMPLE, BITPIX, NAXIS, NAXIS1, NAXIS2) and then `cards`;
// `rows` holds width * height bytes, FITS row 1 first.
std::vector<std::uint8_t> ByteImageFits(int width, int height, const std::vector<std::string>& cards,
                                        const std::vector<std::uint8_t>& rows);
