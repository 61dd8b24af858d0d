#pragma once

#include "image/decoder/plane_sink.h"
#include "platform/outcome.h"

// The tile decoder, the decoder's tiles mode (image/decoder/decoder_modes.h): decompresses the
// first plane of the tile-compressed image of HDU `hdu` (1-based) of the FITS file behind `fd`
// with CFITSIO, tiles decoded on up to `threads` threads straight into the sink's memory. CFITSIO's
// decoders trust the bytes of each tile; the checks of fits_tile_check.h, run here again, catch
// every lie of the header and the table, but not every stream a tile may hold, which is why this
// runs in a process of its own.
//
// The plane is the one the FITS reader would read from the plain image the HDU holds
// (image/fits/module/fits_reader.h): of the type, scaling and blank value that its header's
// keywords give (ZBLANK standing for BLANK), undefined real samples as NaN, turned so that the
// file's first row is the bottom row, with the cards of the image's own header.
Outcome<PlaneFacts> DecodeTiles(int fd, int hdu, unsigned threads, PlaneSink& sink);
