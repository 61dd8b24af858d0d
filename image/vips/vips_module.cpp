// The entry of korva-decode-vips.so, the module of the decoder's process that holds the libvips
// decoder, so that only the decoder's image mode loads libvips and its hundred-odd libraries. The
// decoder finds it through this one exported function (image/decoder/image_mode.cpp).
#include "image/vips/vips_decoding.h"

extern "C" [[gnu::visibility("default")]] decltype(&DecodeWithVips) KorvaDecodeWithVips() { return &DecodeWithVips; }
