// The entry of korvalumetrika-vips.so, the module that holds the libvips reader, so that only
// runs that read such a picture load libvips and its hundred-odd libraries. The program finds
// the reader through this one exported function (image/reader_modules.cpp).
#include "image/vips/vips_reader.h"

extern "C" [[gnu::visibility("default")]] decltype(&ReadWithVips) KorvaVipsReader() { return &ReadWithVips; }
