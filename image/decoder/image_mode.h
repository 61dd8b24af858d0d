#pragma once

#include "image/decoder/plane_sink.h"
#include "platform/outcome.h"

// The image mode: the picture through libvips, in the decoder's module korva-decode-vips.so.
Outcome<PlaneFacts> DecodeImageMode(char** arguments, PlaneSink& sink);
