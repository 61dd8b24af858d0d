#pragma once

// The tile decoder: a process of its own (korva-fits-decode) that decompresses one
// tile-compressed image, so that a decoder that a crafted tile drives past its buffers, or into
// memory it cannot have, ends that process and not the program. CFITSIO's decoders trust the
// bytes of each tile; the checks of fits_tile_check.h catch every lie of the header and the
// table, but not every stream a tile may hold.
//
// Usage: korva-fits-decode HDU, with the FITS file on standard input. It checks the file's
// HDUs again, limits its own memory, processor time and output to what the image needs, reads
// the first plane of the image with CFITSIO's pixel reader (the stored samples, unscaled, and
// undefined real samples as NaN) and writes it as the primary HDU of a FITS file to standard
// output, which must be a regular file: of the same BITPIX, with the cards of the image's own
// header (BSCALE, BZERO, BLANK, its coordinates and the rest; ZBLANK as BLANK). Exit code 0 when it did;
// kRefusedExitCode with one line saying why on standard error when the file is refused or
// CFITSIO fails; anything else (a signal) is a crash.

inline constexpr int kRefusedExitCode = 3;
inline constexpr const char* kTileDecoderName = "korva-fits-decode";

int RunTileDecoder(int argc, char** argv);
