#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "core/app_state.h"
#include "image/image_store.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "tests/support/harness.h"

// A known image and a known view for the tests of the cursor and the profiles, and checks of
// what the profile strips, the cross-hair and the markers should show.

// Differs between neighbouring columns (by 5) and rows (by 3) and runs through 0..255.
inline int SceneBrightness(int column, int row) { return (5 * column + 3 * row) % 256; }

inline int FilteredSceneBrightness(int column, int row) {
  const int v = SceneBrightness(column, row);
  return v < App().filterLow || v > App().filterHigh ? 0 : v;
}

inline void FillSceneImage() {
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column)
      WritePixel(column, row, static_cast<std::uint8_t>(SceneBrightness(column, row)));
}

// Every colour appears in the view, so a line put with XOR changes every pixel it crosses.
inline int SceneViewColour(int x, int y) { return (x + 2 * y) % 16; }

inline void PaintSceneView() {
  for (int y = 3; y <= 257; ++y)
    for (int x = 3; x <= 258; ++x) gfx::PutPixel(x, y, SceneViewColour(x, y));
}

inline video::Page VisiblePage() { return video::Vram().pages[0]; }

inline std::string PixelMismatch(const char* what, int x, int y, int expected) {
  std::ostringstream out;
  out << what << " at (" << x << "," << y << "): pixel " << Pixel(x, y) << ", expected " << expected;
  return out.str();
}

// Empty when the row-profile strip shows exactly the dots of the row through the FilterWindow,
// with the marker at view column markerX put over them (no marker when markerX < 0).
inline std::string RowStripMismatch(int row, int markerX) {
  for (int x = 3; x <= 258; ++x) {
    const int column = 2 * (x - 3) + 2;
    const int dotY = 330 - FilteredSceneBrightness(column, row) / 4;
    for (int y = 266; y <= 330; ++y) {
      const int expected = (y == dotY ? 15 : 0) ^ (x == markerX ? 14 : 0);
      if (Pixel(x, y) != expected) return PixelMismatch("row strip", x, y, expected);
    }
  }
  return {};
}

// Empty when the column-profile strip shows exactly the dots of the column through the
// FilterWindow, with the marker at view row markerY put over them (no marker when markerY < 0).
inline std::string ColumnStripMismatch(int column, int markerY) {
  for (int y = 3; y <= 257; ++y) {
    const int row = 2 * (y - 3) + 2;
    const int dotX = 330 - FilteredSceneBrightness(column, row) / 4;
    for (int x = 267; x <= 331; ++x) {
      const int expected = (x == dotX ? 15 : 0) ^ (y == markerY ? 14 : 0);
      if (Pixel(x, y) != expected) return PixelMismatch("column strip", x, y, expected);
    }
  }
  return {};
}

// Empty when the view shows the page `before` with the cross-hair of the image column and row
// put over it with XOR in colour 14. The two lines cross at the cursor's own pixel, which two
// XORs leave unchanged.
inline std::string CrossHairMismatch(const video::Page& before, int column, int row) {
  const int cursorX = viewX(column);
  const int cursorY = viewY(row);
  for (int y = 3; y <= 257; ++y)
    for (int x = 3; x <= 258; ++x) {
      const bool onLine = (x == cursorX) != (y == cursorY);
      const int expected = before[y * video::kWidth + x] ^ (onLine ? 14 : 0);
      if (Pixel(x, y) != expected) return PixelMismatch("view", x, y, expected);
    }
  return {};
}

// Empty when the view shows exactly what it showed on the page `before`.
inline std::string ViewMismatch(const video::Page& before) {
  for (int y = 3; y <= 257; ++y)
    for (int x = 3; x <= 258; ++x) {
      const int expected = before[y * video::kWidth + x];
      if (Pixel(x, y) != expected) return PixelMismatch("view", x, y, expected);
    }
  return {};
}

// Empty when the visible page equals `before` everywhere outside the rectangle (x1,y1)-(x2,y2).
inline std::string ChangedOutside(const video::Page& before, int x1, int y1, int x2, int y2) {
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) {
      if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
      const int expected = before[y * video::kWidth + x];
      if (Pixel(x, y) != expected) return PixelMismatch("screen", x, y, expected);
    }
  return {};
}
