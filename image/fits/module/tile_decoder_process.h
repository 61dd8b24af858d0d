#pragma once

#include <string>

// Runs the tile decoder (tile_decoder_main.h) on HDU `hdu` of the FITS file behind `source` and
// answers a descriptor of an anonymous file in memory that holds the decompressed image, or -1
// with `error` set: the decoder's own reason, or how it ended when it crashed. Safe on many
// threads at once: the decoder starts by posix_spawn, which does nothing in the new process
// before the program is loaded but set its descriptors and signals. The decoder is looked for
// beside the running program, then in ../libexec/korvalumetrika/.
int DecodeTilesInChild(int source, int hdu, std::string* error);
