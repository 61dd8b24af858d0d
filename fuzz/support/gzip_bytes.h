#pragma once

#include <string>
#include <string_view>

#include "fuzz/support/fuzz_scratch.h"

// The bytes as one gzip member, as gzip(1) writes it.
std::string Gzipped(std::string_view bytes);

// Writes the bytes as the FITS file F.fits and, gzip-compressed, as G.fits.gz.
void WriteFitsPlainAndGzipped(const FuzzScratch& scratch, std::string_view bytes);
