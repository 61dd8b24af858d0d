/*
 * Maps a byte to a constant glyph whose reference stays valid for the whole run.
 */
#include "screen/font.h"

namespace {

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;

constexpr Glyph kGlyphs[kLastGlyph - kFirstGlyph + 1] = {
#include "font_table.inc"
};

constexpr Glyph kEmptyGlyph{};

}  // namespace

const Glyph& GlyphOf(std::uint8_t character) {
  // Byte 127 would otherwise index entry 95, one past the end.
  if (character < kFirstGlyph || character > kLastGlyph) return kEmptyGlyph;
  return kGlyphs[character - kFirstGlyph];
}
