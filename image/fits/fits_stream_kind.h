#pragma once

#include <string_view>

// What a file that should hold FITS starts with, told by its first two bytes as CFITSIO tells a
// compressed stream (which it would inflate whole into memory before reading a byte): gzip, or
// another compressed stream (pkzip, compress, pack, LZH, bzip2), or neither. Header-only, so
// that the CFITSIO reader module shares it.
enum class FitsStream { Plain, Gzip, OtherCompressed };

inline FitsStream FitsStreamOf(const unsigned char* start) {
  const std::string_view first(reinterpret_cast<const char*>(start), 2);
  if (start[0] == 0x1F && start[1] == 0x8B) return FitsStream::Gzip;
  if (first == "PK" || first == "BZ" || (start[0] == 0x1F && (start[1] == 0x9D || start[1] == 0x1E || start[1] == 0xA0)))
    return FitsStream::OtherCompressed;
  return FitsStream::Plain;
}
