#pragma once

#include <array>
#include <cstdint>

// The 8 x 8 screen font. Row 0 is the top of the glyph; in each row bit 7 is the leftmost
// pixel. Printable ASCII (32..126) has glyphs; every other byte has an empty one.
using Glyph = std::array<std::uint8_t, 8>;
const Glyph& GlyphOf(std::uint8_t character);
