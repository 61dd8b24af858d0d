#pragma once

#include <initializer_list>

#include "platform/video_memory.h"

// Comparisons of the visible page for the fuzz targets, a row at a time so that checking the
// whole screen after every command stays cheap.

// A screen rectangle, both corners included.
struct ScreenRect {
  int x1, y1, x2, y2;
};

// True when every pixel of the visible page outside the rectangles equals `before`.
bool SameOutside(const video::Page& before, std::initializer_list<ScreenRect> except);

// True when every pixel of the rectangle of the visible page equals `before`.
bool SameInside(const video::Page& before, ScreenRect rect);

// True when every pixel of the rectangle of the visible page has colour 0.
bool Blank(ScreenRect rect);

// True when every pixel of the visible page is one of the 16 colour indices.
bool OnlyColourIndices();
