#pragma once

#include "image/fits/fits_cards.h"

// The keyrecords of a solar image's header as its world coordinates are read from them: the old
// SOHO conventions, which sunpy reads too, turned into the standard's before WCSLIB sees them.
// - CTYPEn 'Solar-X' / 'Solar_X' becomes 'HPLN-TAN', 'Solar-Y' / 'Solar_Y' 'HPLT-TAN';
// - on such a frame, and on an EIT frame (INSTRUME = 'EIT'), a missing CUNITn is 'arcsec' (the
//   standard's default for celestial axes is the degree).
// Every other card is kept as it is, and a header that uses neither comes back unchanged. The
// cards written are checked again (CheckFitsHeaderCards), so what WCSLIB reads is always the
// checked header's re-serialised form.
CheckedFitsHeader StandardSolarCards(const CheckedFitsHeader& header);
