#pragma once

#include "image/sample_plane.h"
#include "platform/outcome.h"

// The foreign decoders (CFITSIO's tile decompression, libvips and the libraries behind it) run
// in the decoder, a process of its own (image/decoder/), so that a file that drives one of them
// past its buffers, into an endless loop or into memory it cannot have ends that process and
// not the program, the window or the Python interpreter: the reader sees a refusal with a
// reason. The decoder is korva-decode, installed beside the program's reader modules
// (platform::InstalledFilePath); it reads the file from the descriptor given, limits its own
// memory, processor time and output, and writes the plane into a file in memory that is mapped
// here (image/decoder/decoded_plane_format.h). Safe on many threads at once: the decoder starts
// by posix_spawn, which does nothing in the new process before the program is loaded but set its
// descriptors and signals.
//
// A failure is the decoder's own reason, or how it ended when it crashed ("the image decoder
// crashed on it (signal 11, ...)"). When memory runs out (the decoder says so, under this
// process's own limit, which it inherits) the call throws std::bad_alloc, as an allocation here
// would.

// The first plane of the tile-compressed image in HDU `hdu` (1-based) of the FITS file behind
// `source`, as the FITS reader reads a plain image (image/fits/module/fits_reader.h).
Outcome<SamplePlane> DecodeTilesInChild(int source, int hdu);

// The picture in the file behind `source` as libvips reads it (image/vips/vips_decoding.h): JPEG
// 2000, TIFF, PNG, JPEG, PGM/PPM or WebP, told by its contents.
Outcome<SamplePlane> DecodeImageInChild(int source);
