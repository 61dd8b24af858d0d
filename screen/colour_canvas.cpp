/*
 * Draws rectangles, lines and 8 x 8 font text into one RGB byte buffer and writes it as a PNG.
 * Pixels are stored through SetInside, which does no bounds check: Line reaches it through Set,
 * which drops points outside, and Fill limits its loops to the canvas. Both text methods draw each
 * lit glyph pixel as a Fill.
 */
#include "screen/colour_canvas.h"

#include <algorithm>
#include <cstdlib>

#include "platform/png_writer.h"
#include "screen/font.h"

// Sizes below 1 become 1, so the buffer has at least one pixel; it is sized from the corrected
// members, which are declared before it.
ColourCanvas::ColourCanvas(int width, int height, Rgb background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 3) {
  Fill(0, 0, width_ - 1, height_ - 1, background);
}

void ColourCanvas::Fill(int x1, int y1, int x2, int y2, Rgb colour) {
  x1 = std::max(std::min(x1, x2), 0);
  x2 = std::min(std::max(x1, x2), width_ - 1);
  y1 = std::max(std::min(y1, y2), 0);
  y2 = std::min(std::max(y1, y2), height_ - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) SetInside(x, y, colour);
}

void ColourCanvas::Line(int x1, int y1, int x2, int y2, Rgb colour) {
  // Bresenham's walk, every step one pixel.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // From (0, 0) to (3, 1), dx is 3, dy is -1 and error starts at 2; the walk sets (0, 0), (1, 0),
  // (2, 1) and (3, 1).
  int error = dx + dy;
  while (true) {
    Set(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

void ColourCanvas::Frame(int x1, int y1, int x2, int y2, Rgb colour) {
  Line(x1, y1, x2, y1, colour);
  Line(x1, y2, x2, y2, colour);
  Line(x1, y1, x1, y2, colour);
  Line(x2, y1, x2, y2, colour);
}

void ColourCanvas::Text(int x, int y, std::string_view text, Rgb colour, int scale) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(text[k]));
    const int left = x + static_cast<int>(k) * 8 * scale;
    // Bit 7 of a glyph's row is its leftmost pixel.
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if ((glyph[row] >> (7 - column)) & 1)
          Fill(left + column * scale, y + row * scale, left + (column + 1) * scale - 1, y + (row + 1) * scale - 1, colour);
  }
}

void ColourCanvas::VerticalText(int x, int y, std::string_view text, Rgb colour, int scale) {
  const int length = static_cast<int>(text.size()) * 8 * scale;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(text[k]));
    // The k-th glyph's cell, counted from the bottom of the turned text.
    const int bottom = y + length - static_cast<int>(k) * 8 * scale - 1;
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if ((glyph[row] >> (7 - column)) & 1) {
          // Turned a quarter turn counter-clockwise: the glyph's column runs up, its row right.
          const int px = x + row * scale, py = bottom - (column + 1) * scale + 1;
          // With y = 0, scale 1 and two glyphs, the first has bottom 15 and fills rows 15 up to 8,
          // the second has bottom 7 and fills 7 up to 0.
          Fill(px, py, px + scale - 1, py + scale - 1, colour);
        }
  }
}

Outcome<void> ColourCanvas::Write(const std::string& path) const {
  return WritePicturePng(path, PngPicture{width_, height_, 3, pixels_.data()});
}
