#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// The graphics layer: the 640 x 480, 16-colour drawing operations the screen code is written
// in, with their old names and their old habit of keeping state between calls (colour, fill,
// line style, text style, viewport, current position, active page). It draws into the two
// pages of video memory (platform/video_memory.h); coordinates are relative to the viewport and
// everything is clipped to the screen, and to the viewport when its clipping is on.
namespace gfx {

inline constexpr int kMaxX = 639;
inline constexpr int kMaxY = 479;

enum class LineStyle { Solid = 0, Dashed = 2 };
enum class PutOp { Normal = 0, Xor = 1 };
enum class TextDirection { Horizontal = 0, Vertical = 1 };

using FillPattern = std::array<std::uint8_t, 8>;
inline constexpr FillPattern kSolidFill = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr FillPattern kEmptyFill = {0, 0, 0, 0, 0, 0, 0, 0};

// A rectangle of the screen, both corners included.
struct Box {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  // The box `pixels` larger on every side (smaller for a negative number).
  constexpr Box Grown(int pixels) const { return {x1 - pixels, y1 - pixels, x2 + pixels, y2 + pixels}; }

  // True when (x, y) lies in the box, edges included.
  constexpr bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

struct Point {
  int x = 0, y = 0;
};

struct ViewPort {
  int x1 = 0, y1 = 0, x2 = kMaxX, y2 = kMaxY;
  bool clip = true;
};

// The state the display has right after it starts: colour 15, solid fill in colour 15, solid
// lines, horizontal text of size 1, the whole screen as the clipping viewport, position (0, 0),
// drawing on page 0.
void ResetGraphics();

// A drawing state of its own for this thread while it lives, starting as ResetGraphics leaves
// it, so that a picture drawn for a file leaves the window's colour, fill, viewport and
// position as they were. Nests; restores what was current before.
struct DrawingState;
class ScopedDrawingState {
 public:
  ScopedDrawingState();
  ~ScopedDrawingState();
  ScopedDrawingState(const ScopedDrawingState&) = delete;
  ScopedDrawingState& operator=(const ScopedDrawingState&) = delete;

 private:
  std::unique_ptr<DrawingState> own_;
  DrawingState* previous_;
};

void SetColor(int colour);
int GetColor();

// 1-bits of the pattern paint `colour`, 0-bits paint colour 0; the pattern repeats every 8
// pixels in screen coordinates.
void SetFillPattern(const FillPattern& pattern, int colour);

// Fills the rectangle, edges included, with the current fill; no outline.
void Bar(int x1, int y1, int x2, int y2);
inline void Bar(const Box& box) { Bar(box.x1, box.y1, box.x2, box.y2); }

// One-pixel lines in the current colour and line style.
void Line(int x1, int y1, int x2, int y2);
void MoveTo(int x, int y);
void LineTo(int x, int y);  // also moves the current position
void Rectangle(int x1, int y1, int x2, int y2);
inline void Rectangle(const Box& box) { Rectangle(box.x1, box.y1, box.x2, box.y2); }
void SetLineStyle(LineStyle style, int pattern, int thickness);

// A circle outline of the given radius in the current colour (always solid).
void Circle(int x, int y, int radius);

void PutPixel(int x, int y, int colour);
// The colour at (x, y) of the active page, 0 outside the screen.
int GetPixel(int x, int y);

// Writes the text in the current colour, only the glyph pixels. Horizontal: cells left to
// right from (x, y). Vertical: each glyph turned a quarter turn counter-clockwise, the last
// character's cell at (x, y) and each earlier one a cell lower. Size n draws each glyph pixel as
// n x n; size 0 draws as 1. Bytes without a glyph leave their cell empty.
void OutTextXY(int x, int y, std::string_view text);
inline void OutTextXY(Point at, std::string_view text) { OutTextXY(at.x, at.y, text); }
void SetTextStyle(int font, TextDirection direction, int size);

// Saved rectangles: ImageSize bytes hold the rectangle; GetImage copies it from the active page;
// PutImage puts it back with its top left at (x, y), copying or XORing each pixel.
std::size_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer);
void PutImage(int x, int y, const std::uint8_t* buffer, PutOp op);

// Page 0 is shown; page 1 is drawn on unseen.
void SetActivePage(int page);
// The active page to colour 0, position to (0, 0).
void ClearDevice();

void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
ViewPort GetViewSettings();

// Sets a colour register (0..63) to a 6-bit red, green and blue.
void SetRGBPalette(int colourRegister, int r, int g, int b);

}  // namespace gfx
