#pragma once

#include <string>

// The keyrecords of a solar image's header as its world coordinates are read from them: the old
// SOHO conventions, which sunpy reads too, turned into the standard's before WCSLIB sees them.
// - CTYPEn 'Solar-X' / 'Solar_X' becomes 'HPLN-TAN', 'Solar-Y' / 'Solar_Y' 'HPLT-TAN';
// - on such a frame, and on an EIT frame (INSTRUME = 'EIT'), a missing CUNITn is 'arcsec' (the
//   standard's default for celestial axes is the degree).
// Every other record is kept as it is, and a header that uses neither comes back unchanged.
// Headers from other places than a FITS file's own (a JPEG 2000 frame's XML box) come through
// here too, so that one function decides what the world coordinates are read from.
std::string StandardSolarCards(const std::string& header);
