#pragma once

#include <cstdint>
#include <string>

#include "image/fits/cfitsio/fits_header_view.h"

// The checks that let CFITSIO meet a tile-compressed image without harm: the table of tiles must
// agree with the image its header describes, and each tile's stored bytes must lie in the heap.

// Why the tile-compressed image whose table header `view` shows, with its data unit at `dataStart`
// of the file behind `fd` (`fileSize` bytes), cannot be decompressed safely; empty when it can.
// Checked: the compression and its own parameters (RICE_1 block size and bytes a pixel; HCOMPRESS_1
// a scale of 0 or more and 2-D tiles whose sides, the image's edge tiles included, are at least 4
// pixels; PLIO_1 integer pixels of at most 32 bits, its line list starting within it), ZBITPIX,
// ZNAXIS 1..6 and each ZNAXISn and ZTILEn at least 1, the table's rows one per tile, THEAP and
// PCOUNT within the data unit and the data unit within the file, every tile's stored bytes within
// the heap, and the size that an HCOMPRESS_1 or PLIO_1 tile's own stream gives against the tile.
std::string TileTableProblem(const FitsHeaderView& view, int fd, std::int64_t dataStart, std::int64_t fileSize);

// Walks the HDUs of the FITS file behind `fd` from its raw headers, as far as CFITSIO would
// walk them, and answers why one of them would harm CFITSIO ("HDU n: reason"), or empty when
// none would: a card CFITSIO misreads (fits_header_view.h), an extension's header that the file
// ends in, a tile-compressed image TileTableProblem refuses. The walk stops quietly where
// CFITSIO could not go on either (no further header, a header that is no FITS header), so
// that files CFITSIO refuses keep its own reason.
std::string FitsLayoutProblem(int fd);

