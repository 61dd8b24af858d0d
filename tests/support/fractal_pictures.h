#pragma once

#include <cstdint>
#include <vector>

#include "measure/box_counter.h"

// Exactly self-similar sets drawn one pixel a point, for the tests of dimensions: 255 where the
// set is, 0 elsewhere, row 0 at the top.
struct FractalPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  measure::GreyView View() const { return {pixels.data(), width, height, width}; }
  measure::WindowMask Mask() const { return measure::WindowMask::Build(View(), {255, 255}); }
};

// The Sierpinski carpet of side 3^level: a pixel is left out when at some digit both its base-3
// column and row digits are 1. D = ln 8 / ln 3.
FractalPicture SierpinskiCarpet(int level);

// The Vicsek fractal (the cross form) of side 3^level: a pixel is kept when at every digit its
// base-3 column or row digit is 1. D = ln 5 / ln 3.
FractalPicture VicsekFractal(int level);

// The Sierpinski triangle of side `side` (a power of two): the pixels (x, y) with x AND y = 0,
// Pascal's triangle modulo 2. D = ln 3 / ln 2.
FractalPicture SierpinskiTriangle(int side);

// The Koch curve of `generation` over a base of 3^generation pixels, so that each of its 4^generation
// segments is one pixel long: the vertices rounded to the nearest pixel and joined by Bresenham
// lines, the base along the bottom row of a square picture of that side. D = ln 4 / ln 3.
FractalPicture KochCurve(int generation);

// The Koch snowflake of `generation` filled: the triangle of side 3^generation with the Koch
// curve standing out on each edge, a pixel inside when its centre is (even-odd rule), in a
// picture that holds it with a margin of a pixel. Its outline has D = ln 4 / ln 3.
FractalPicture FilledKochSnowflake(int generation);
