#pragma once

#include <fitsio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "image/sample_plane.h"
#include "platform/outcome.h"

// The bytes of a FITS file as the reader hands them to CFITSIO, guarded so that no file can
// take the process down inside CFITSIO or make it inflate without bound:
// - a compressed stream, which CFITSIO would inflate whole, is refused (the program's own reader
//   inflates a gzip-compressed file against its headers and hands over the inflated bytes);
// - every HDU is checked from its raw header before CFITSIO reads it (fits_tile_check.h);
// - a tile-compressed image is decompressed by the tile decoder in a process of its own
//   (image/decoding/decoder_process.h), which hands back the plane itself.
// CFITSIO reads the bytes through /proc/self/fd, so the object must outlive the CFITSIO file.
class FitsSource {
 public:
  FitsSource() = default;
  ~FitsSource();
  FitsSource(const FitsSource&) = delete;
  FitsSource& operator=(const FitsSource&) = delete;

  // Opens the file at `path` (the name taken literally) for CFITSIO at `file`; a failure says
  // why as the reader reports it.
  Outcome<void> Open(const std::string& path, fitsfile** file);

  // The first plane of the tile-compressed image of HDU `hdu` (its header giving `width` x
  // `height` pixels), decompressed by the tile decoder in a process of its own and read as the
  // plain image it holds would be read; a failure says why; when memory runs out,
  // std::bad_alloc.
  Outcome<SamplePlane> DecodeTiles(int hdu, std::int64_t width, std::int64_t height);

 private:
  int source_ = -1;  // the file
};
