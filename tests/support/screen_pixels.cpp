/*
 * Reads pixels straight from page 0 of video memory and builds the rectangle and text checks on
 * that. Coordinates given to Pixel must lie on the page.
 */
#include "tests/support/screen_pixels.h"

#include <cstdint>
#include <sstream>

#include "platform/video_memory.h"
#include "screen/font.h"
#include "screen/graphics.h"

int Pixel(int x, int y) { return video::Vram().pages[0][y * video::kWidth + x]; }

int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += Pixel(x, y) == colour;
  return count;
}

bool AllColour(int x1, int y1, int x2, int y2, int colour) {
  // Both corners count, so columns 0 to 7 are 8 wide.
  return CountColour(x1, y1, x2, y2, colour) == (x2 - x1 + 1) * (y2 - y1 + 1);
}

std::string TextMismatch(int x, int y, std::string_view text, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps characters above 127 from becoming negative.
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int px = x + 8 * static_cast<int>(i) + column;
        const int py = y + row;
        // Text running past the right or bottom edge is compared only where it is visible.
        if (px > gfx::kMaxX || py > gfx::kMaxY) continue;
        // Bit 7 is the leftmost column.
        const bool set = (glyph[row] >> (7 - column)) & 1;
        if (set != (Pixel(px, py) == colour)) {
          std::ostringstream out;
          out << "character " << i << " '" << text[i] << "' at (" << px << "," << py << "): pixel "
              << Pixel(px, py) << ", glyph bit " << set << ", text colour " << colour;
          return out.str();
        }
      }
    }
  }
  return {};
}
