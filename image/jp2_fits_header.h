#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The FITS header that solar JPEG 2000 archives (Helioviewer's, and sunpy's writer) keep in a
// JP2 file's XML box: <meta><fits><KEY>value</KEY>...</fits>...</meta>, one element for each
// keyword. Read from the file's own box structure, every length checked against what is there,
// so that a hostile file can only give no header.

// The header as FITS cards of 80 characters, an END card last, or the empty text when the file
// is no JP2 file or holds no such box. A value is written as sunpy types it: digits alone as an
// integer, a number as a real (its exponent letter in capitals), anything else as a quoted
// string (cut to what a card holds); keywords longer than 8 characters, commentary (COMMENT,
// HISTORY) and elements with elements inside are left out. The cards still go through
// CheckFitsHeaderCards, as any header's do.
std::string FitsCardsOfJp2(std::span<const std::uint8_t> file);

// The same, for a JP2 file on disk: its boxes are walked with reads of their headers, and only
// the XML boxes (each up to 4 MiB) are read whole.
std::string FitsCardsOfJp2File(const std::string& path);

// The cards of one XML box's text.
std::string FitsCardsOfJp2Xml(std::string_view xml);
