#pragma once

#include <optional>
#include <string>

#include "image/fits/fits_file.h"
#include "image/sample_plane.h"

// The readers that need a large library live in modules of their own, installed with the
// program and opened on the first file that needs one, so that a run that reads no such file
// never loads the library: libvips (korvalumetrika-vips.so, image/vips/vips_reader.h) and CFITSIO
// (korvalumetrika-fits.so, image/fits/module/fits_reader.h). Each reads as the reader it holds does; a
// module that cannot be opened makes every file of its kind fail with the reason.
std::optional<SamplePlane> ReadThroughVipsModule(const std::string& path, std::string* error);
std::optional<SamplePlane> ReadThroughFitsModule(const std::string& path, const FitsHduChoice& choice, std::string* error);
