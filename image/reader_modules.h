#pragma once

#include <optional>
#include <string>

#include "image/fits/fits_file.h"
#include "image/sample_plane.h"
#include "platform/outcome.h"

// The readers that need a large library: CFITSIO's lives in a module of its own
// (korvalumetrika-fits.so, image/fits/module/fits_reader.h), installed with the program and
// opened on the first FITS file, so that a run that reads none never loads the library; a
// module that cannot be opened makes every FITS file fail with the reason. libvips runs in the
// decoder's process only (image/decoding/decoder_process.h), never in this one.
Outcome<SamplePlane> ReadThroughImageDecoder(const std::string& path);
Outcome<SamplePlane> ReadThroughFitsModule(const std::string& path, const FitsHduChoice& choice);
