#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

// A colour picture of any size for a file, drawn pixel by pixel with the program's own 8 x 8
// font for its text: the pictures of the command line that show more than the window's 16 greys
// (a frame with the selections over it, a series over time). It has nothing to do with the
// window's graphics state.

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class ColourCanvas {
 public:
  ColourCanvas(int width, int height, Rgb background);

  int width() const { return width_; }
  int height() const { return height_; }

  // Drawing outside the canvas is clipped silently.
  void Set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) SetInside(x, y, colour);
  }
  // Only for 0 <= x < width, 0 <= y < height.
  void SetInside(int x, int y, Rgb colour) {
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
  }
  Rgb At(int x, int y) const {
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // The start of row y, 3 bytes a pixel.
  std::uint8_t* Row(int y) { return &pixels_[static_cast<std::size_t>(y) * width_ * 3]; }

  // The filled rectangle of the corners (x1, y1) and (x2, y2), both included.
  void Fill(int x1, int y1, int x2, int y2, Rgb colour);
  // A straight line between two points, both included.
  void Line(int x1, int y1, int x2, int y2, Rgb colour);
  // The outline of the rectangle of the corners (x1, y1) and (x2, y2), both included.
  void Frame(int x1, int y1, int x2, int y2, Rgb colour);

  // Text from (x, y), its top-left corner, each glyph pixel a square of `scale` pixels.
  void Text(int x, int y, std::string_view text, Rgb colour, int scale);
  // The same read from bottom to top, each glyph turned a quarter turn counter-clockwise; (x, y)
  // is the top-left corner of the turned text.
  void VerticalText(int x, int y, std::string_view text, Rgb colour, int scale);
  static int TextWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * 8 * scale; }

  // Writes the canvas as an RGB PNG (platform/png_writer.h).
  Outcome<void> Write(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
};
