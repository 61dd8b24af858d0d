#pragma once

#include <string>
#include <string_view>

// Reading the visible page.

// The colour index at (x, y) of the visible page.
int Pixel(int x, int y);
// How many pixels of the rectangle (corners included) have the colour.
int CountColour(int x1, int y1, int x2, int y2, int colour);
// True when every pixel of the rectangle has the colour.
bool AllColour(int x1, int y1, int x2, int y2, int colour);
// Empty when the horizontal size-1 text stands at (x, y) in the colour: every glyph pixel in
// the colour and no other pixel of its cells in it. Otherwise a description of the first
// mismatch.
std::string TextMismatch(int x, int y, std::string_view text, int colour);
