// The tile decoder's process: see image/fits/decoder/tile_decoder_main.h.
#include "image/fits/decoder/tile_decoder_main.h"

int main(int argc, char** argv) { return RunTileDecoder(argc, argv); }
