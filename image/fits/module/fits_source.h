#pragma once

#include <fitsio.h>

#include <string>

// The bytes of a FITS file as the reader hands them to CFITSIO, guarded so that no file can
// take the process down inside CFITSIO or make it inflate without bound:
// - a gzip stream is inflated against its headers (fits_gzip.h) into memory, and CFITSIO reads
//   the inflated bytes; other compressed streams, which CFITSIO would inflate whole, are refused;
// - every HDU is checked from its raw header before CFITSIO reads it (fits_tile_check.h);
// - a tile-compressed image is decompressed by the tile decoder in a process of its own
//   (tile_decoder_process.h), and CFITSIO reads the decompressed image it gives back.
// CFITSIO reads the bytes through /proc/self/fd, so the object must outlive the CFITSIO file.
class FitsSource {
 public:
  FitsSource() = default;
  ~FitsSource();
  FitsSource(const FitsSource&) = delete;
  FitsSource& operator=(const FitsSource&) = delete;

  // Opens the file at `path` (the name taken literally) for CFITSIO at `file`. On failure:
  // false, and `error` says why as the reader reports it.
  bool Open(const std::string& path, fitsfile** file, std::string* error);

  // When the current HDU of `file` is a tile-compressed image, has the tile decoder decompress
  // its first plane and puts at `file` the plain image it gives instead (of the same pixel type,
  // scaling and undefined value). True with nothing changed for any other HDU. On failure:
  // false, and `error` says why.
  bool DecodeTilesApart(fitsfile** file, std::string* error);

 private:
  int source_ = -1;   // the file, or its inflated bytes
  int decoded_ = -1;  // the decompressed image
};
