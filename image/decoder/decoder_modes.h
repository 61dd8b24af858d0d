#pragma once

#include "image/decoder/plane_sink.h"
#include "image/decoder/image_mode.h"
#include "platform/outcome.h"

// The decoder's modes: each reads the file on standard input and puts its plane into the sink.
// `arguments` are the words after the mode's name on the command line, as many as it takes.
struct DecoderMode {
  const char* name;
  int argumentCount;
  const char* usage;  // the arguments, for the usage line
  Outcome<PlaneFacts> (*decode)(char** arguments, PlaneSink& sink);
};

// The tiles mode: HDU of a tile-compressed FITS file, through CFITSIO (image/fits/decoder/).
Outcome<PlaneFacts> DecodeTilesMode(char** arguments, PlaneSink& sink);
