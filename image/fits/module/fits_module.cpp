// The entry of korvalumetrika-fits.so, the module that holds the FITS reader, so that only runs
// that read a FITS file load CFITSIO and the network libraries it is linked with. The program
// finds the reader through this one exported function (image/reader_modules.cpp).
#include "image/fits/module/fits_reader.h"

extern "C" [[gnu::visibility("default")]] decltype(&ReadFits) KorvaFitsReader() { return &ReadFits; }
