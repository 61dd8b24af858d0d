#include "screen/graphics.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "platform/video_memory.h"
#include "screen/font.h"

namespace gfx {

namespace {

// Dashed lines repeat 12 pixels drawn, 4 left out.
constexpr std::uint16_t kDashedPattern = 0xFFF0;
constexpr std::uint16_t kSolidPattern = 0xFFFF;

struct Clip {
  int x1, y1, x2, y2;  // screen coordinates, inclusive
};

struct {
  int colour = 15;
  FillPattern fillPattern = kSolidFill;
  int fillColour = 15;
  std::uint16_t linePattern = kSolidPattern;
  TextDirection textDirection = TextDirection::Horizontal;
  int textSize = 1;
  ViewPort viewPort = {};
  int positionX = 0, positionY = 0;
  int activePage = 0;
} state = {};

std::uint8_t* Page() { return video::Vram().pages[state.activePage].data(); }

// Where drawing may go, in screen coordinates.
Clip DrawingClip() {
  if (!state.viewPort.clip) return {0, 0, kMaxX, kMaxY};
  return {std::max(0, state.viewPort.x1), std::max(0, state.viewPort.y1), std::min(kMaxX, state.viewPort.x2),
          std::min(kMaxY, state.viewPort.y2)};
}

bool Inside(const Clip& clip, int x, int y) { return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2; }

// The one place a pixel is written, in screen coordinates, already clipped.
void Plot(int x, int y, int colour, PutOp op = PutOp::Normal) {
  std::uint8_t& pixel = Page()[y * video::kWidth + x];
  pixel = op == PutOp::Xor ? static_cast<std::uint8_t>((pixel ^ colour) & 0x0F) : static_cast<std::uint8_t>(colour & 0x0F);
}

// Draws the line between two screen points in the current colour and line pattern, the pattern
// counted from the first point. Far-away endpoints cost only the steps that can reach the clip:
// the steps before the line enters the clip area are skipped in one jump.
void ScreenLine(long x1, long y1, long x2, long y2) {
  const Clip clip = DrawingClip();
  if (clip.x1 > clip.x2 || clip.y1 > clip.y2) return;
  if ((x1 < clip.x1 && x2 < clip.x1) || (x1 > clip.x2 && x2 > clip.x2) || (y1 < clip.y1 && y2 < clip.y1) ||
      (y1 > clip.y2 && y2 > clip.y2))
    return;
  const long dx = std::labs(x2 - x1), dy = std::labs(y2 - y1);
  const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const long steps = std::max(dx, dy);
  // Bresenham along the major axis: pixel k lies at major offset k and minor offset
  // round-half-down(k * minor / major), which lets a pixel be found without walking to it.
  const bool xMajor = dx >= dy;
  const long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  auto pixelAt = [&](long k, long* x, long* y) {
    const long m = major == 0 ? 0 : static_cast<long>((__int128{2} * k * minor + major) / (__int128{2} * major));
    *x = x1 + sx * (xMajor ? k : m);
    *y = y1 + sy * (xMajor ? m : k);
  };
  // The range of k for which the major coordinate lies inside the clip.
  const long majorStart = xMajor ? x1 : y1;
  const long majorSign = xMajor ? sx : sy;
  const long low = xMajor ? clip.x1 : clip.y1, high = xMajor ? clip.x2 : clip.y2;
  long kFirst = 0, kLast = steps;
  if (majorSign > 0) {
    kFirst = std::max(kFirst, low - majorStart);
    kLast = std::min(kLast, high - majorStart);
  } else {
    kFirst = std::max(kFirst, majorStart - high);
    kLast = std::min(kLast, majorStart - low);
  }
  for (long k = kFirst; k <= kLast; ++k) {
    if (!(state.linePattern & (0x8000u >> (k & 15)))) continue;
    long x = 0, y = 0;
    pixelAt(k, &x, &y);
    if (Inside(clip, static_cast<int>(x), static_cast<int>(y))) Plot(static_cast<int>(x), static_cast<int>(y), state.colour);
  }
}

// Draws one glyph of the current text style with its cell's top left at screen (x, y).
void DrawGlyph(int x, int y, const Glyph& glyph, const Clip& clip) {
  const int size = std::max(1, state.textSize);
  const bool vertical = state.textDirection == TextDirection::Vertical;
  for (int row = 0; row < 8; ++row) {
    if (glyph[row] == 0) continue;
    for (int column = 0; column < 8; ++column) {
      if (!((glyph[row] >> (7 - column)) & 1)) continue;
      // Vertical glyphs are turned a quarter turn counter-clockwise.
      const int cellX = vertical ? row : column;
      const int cellY = vertical ? 7 - column : row;
      for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx) {
          const int px = x + cellX * size + dx, py = y + cellY * size + dy;
          if (Inside(clip, px, py)) Plot(px, py, state.colour);
        }
    }
  }
}

}  // namespace

void ResetGraphics() { state = {}; }

void SetColor(int colour) { state.colour = colour & 0x0F; }
int GetColor() { return state.colour; }

void SetFillPattern(const FillPattern& pattern, int colour) {
  state.fillPattern = pattern;
  state.fillColour = colour & 0x0F;
}

void Bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Clip clip = DrawingClip();
  const int left = std::max(x1 + state.viewPort.x1, clip.x1), right = std::min(x2 + state.viewPort.x1, clip.x2);
  const int top = std::max(y1 + state.viewPort.y1, clip.y1), bottom = std::min(y2 + state.viewPort.y1, clip.y2);
  if (left > right || top > bottom) return;
  const FillPattern& pattern = state.fillPattern;
  const bool uniform = std::all_of(pattern.begin(), pattern.end(), [&](std::uint8_t b) { return b == pattern[0]; });
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* row = Page() + y * video::kWidth;
    const std::uint8_t bits = pattern[y & 7];
    if (uniform && (bits == 0x00 || bits == 0xFF)) {
      std::memset(row + left, bits ? state.fillColour : 0, static_cast<std::size_t>(right - left + 1));
      continue;
    }
    for (int x = left; x <= right; ++x) row[x] = (bits >> (7 - (x & 7))) & 1 ? state.fillColour : 0;
  }
}

void Line(int x1, int y1, int x2, int y2) {
  ScreenLine(long{x1} + state.viewPort.x1, long{y1} + state.viewPort.y1, long{x2} + state.viewPort.x1,
             long{y2} + state.viewPort.y1);
}

void MoveTo(int x, int y) {
  state.positionX = x;
  state.positionY = y;
}

void LineTo(int x, int y) {
  Line(state.positionX, state.positionY, x, y);
  MoveTo(x, y);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void SetLineStyle(LineStyle style, int /*pattern*/, int /*thickness*/) {
  state.linePattern = style == LineStyle::Dashed ? kDashedPattern : kSolidPattern;
}

void Circle(int x, int y, int radius) {
  if (radius < 0) return;
  const Clip clip = DrawingClip();
  const long cx = long{x} + state.viewPort.x1, cy = long{y} + state.viewPort.y1;
  auto plot = [&](long px, long py) {
    if (px >= clip.x1 && px <= clip.x2 && py >= clip.y1 && py <= clip.y2) Plot(static_cast<int>(px), static_cast<int>(py), state.colour);
  };
  // Midpoint circle: one octant walked, the other seven mirrored.
  long dx = radius, dy = 0, error = 1 - radius;
  while (dx >= dy) {
    for (const auto& [ox, oy] : {std::pair{dx, dy}, {dy, dx}, {-dy, dx}, {-dx, dy}, {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}})
      plot(cx + ox, cy + oy);
    ++dy;
    if (error < 0) {
      error += 2 * dy + 1;
    } else {
      --dx;
      error += 2 * (dy - dx) + 1;
    }
  }
}

void PutPixel(int x, int y, int colour) {
  const long sx = long{x} + state.viewPort.x1, sy = long{y} + state.viewPort.y1;
  const Clip clip = DrawingClip();
  if (sx >= clip.x1 && sx <= clip.x2 && sy >= clip.y1 && sy <= clip.y2) Plot(static_cast<int>(sx), static_cast<int>(sy), colour);
}

int GetPixel(int x, int y) {
  const long sx = long{x} + state.viewPort.x1, sy = long{y} + state.viewPort.y1;
  if (sx < 0 || sx > kMaxX || sy < 0 || sy > kMaxY) return 0;
  return Page()[sy * video::kWidth + sx];
}

void OutTextXY(int x, int y, std::string_view text) {
  const Clip clip = DrawingClip();
  const int cell = 8 * std::max(1, state.textSize);
  const long n = static_cast<long>(text.size());
  const long sx = long{x} + state.viewPort.x1, sy = long{y} + state.viewPort.y1;
  for (long i = 0; i < n; ++i) {
    const bool vertical = state.textDirection == TextDirection::Vertical;
    const long cellX = vertical ? sx : sx + i * cell;
    const long cellY = vertical ? sy + (n - 1 - i) * cell : sy;
    if (cellX > clip.x2 || cellY > clip.y2 || cellX + cell <= clip.x1 || cellY + cell <= clip.y1) continue;
    DrawGlyph(static_cast<int>(cellX), static_cast<int>(cellY), GlyphOf(static_cast<std::uint8_t>(text[i])), clip);
  }
}

void SetTextStyle(int /*font*/, TextDirection direction, int size) {
  state.textDirection = direction;
  state.textSize = std::max(1, size);
}

// A saved rectangle is its width and height, two bytes each, then its pixels row by row.
std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  const std::size_t width = static_cast<std::size_t>(std::abs(x2 - x1) + 1);
  const std::size_t height = static_cast<std::size_t>(std::abs(y2 - y1) + 1);
  return 4 + width * height;
}

void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  buffer[0] = static_cast<std::uint8_t>(width & 0xFF);
  buffer[1] = static_cast<std::uint8_t>(width >> 8);
  buffer[2] = static_cast<std::uint8_t>(height & 0xFF);
  buffer[3] = static_cast<std::uint8_t>(height >> 8);
  std::uint8_t* pixels = buffer + 4;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) *pixels++ = static_cast<std::uint8_t>(GetPixel(x1 + column, y1 + row));
}

void PutImage(int x, int y, const std::uint8_t* buffer, PutOp op) {
  const int width = buffer[0] | (buffer[1] << 8), height = buffer[2] | (buffer[3] << 8);
  const std::uint8_t* pixels = buffer + 4;
  const Clip clip = DrawingClip();
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const long sx = long{x} + state.viewPort.x1 + column, sy = long{y} + state.viewPort.y1 + row;
      const std::uint8_t colour = pixels[row * width + column];
      if (sx >= clip.x1 && sx <= clip.x2 && sy >= clip.y1 && sy <= clip.y2) Plot(static_cast<int>(sx), static_cast<int>(sy), colour, op);
    }
}

void SetActivePage(int page) {
  assert(page >= 0 && page < video::kPageCount);
  state.activePage = page;
}

void ClearDevice() {
  std::memset(Page(), 0, video::kWidth * video::kHeight);
  MoveTo(0, 0);
}

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) { state.viewPort = {x1, y1, x2, y2, clip}; }

ViewPort GetViewSettings() { return state.viewPort; }

void SetRGBPalette(int colourRegister, int r, int g, int b) {
  assert(colourRegister >= 0 && colourRegister < video::kRegisterCount);
  video::Vram().registers[colourRegister] = {static_cast<std::uint8_t>(r & 63), static_cast<std::uint8_t>(g & 63),
                                             static_cast<std::uint8_t>(b & 63)};
}

}  // namespace gfx
