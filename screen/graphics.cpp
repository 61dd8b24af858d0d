#include "screen/graphics.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/video_memory.h"
#include "screen/font.h"
#include "screen/line_span.h"

namespace gfx {
namespace {

using Coord = std::int64_t;

// Dashed lines repeat every 16 pixels: five drawn, three left out, twice over. Bit 15 belongs
// to the first pixel of a line, so a line always starts with a drawn pixel.
constexpr std::uint16_t kDashPattern = 0xF8F8;
constexpr std::uint16_t kSolidPattern = 0xFFFF;

// A saved rectangle: its width and height as 16-bit little-endian numbers, then its pixels row
// by row from the top, one colour index per byte.
constexpr std::size_t kImageHeaderBytes = 4;
constexpr Coord kMaxImageSide = 0xFFFF;

constexpr PixelBox kScreen{0, 0, kMaxX, kMaxY};

}  // namespace

struct DrawingState {
  std::uint8_t colour = 15;
  FillPattern fillPattern = kSolidFill;
  std::uint8_t fillColour = 15;
  LineStyle lineStyle = LineStyle::Solid;
  TextDirection textDirection = TextDirection::Horizontal;
  int textSize = 1;
  ViewPort viewPort{};
  PixelBox clip = kScreen;  // where drawing may land, in screen coordinates
  int x = 0, y = 0;         // the current position, relative to the viewport
  int activePage = 0;
};

namespace {

DrawingState displayState = {};
thread_local DrawingState* currentState = nullptr;

// The drawing state of this thread (see ScopedDrawingState).
DrawingState& State() { return currentState ? *currentState : displayState; }

// Sixteen colours are four bit planes: only the low four bits of a colour reach the screen.
std::uint8_t ColourIndex(int colour) { return static_cast<std::uint8_t>(colour & 0x0F); }

std::uint8_t* ActivePage() { return video::Vram().pages[State().activePage].data(); }

std::uint8_t* PixelAt(Coord x, Coord y) { return ActivePage() + y * video::kWidth + x; }

// Lines, bars, text and pixels are copied onto the page; only saved rectangles are put with
// XOR, when the caller asks for it.
constexpr PutOp kDrawOp = PutOp::Normal;

// Every pixel a drawing primitive writes goes through here, one pixel or a run of one colour
// (the fast path of bars and large text), so copy or XOR is decided in this one place.
// ClearDevice empties the page and draws nothing.
inline void StoreRun(std::uint8_t* target, std::size_t count, std::uint8_t colour, PutOp op) {
  if (op == PutOp::Xor) {
    for (std::size_t k = 0; k < count; ++k) target[k] = static_cast<std::uint8_t>(target[k] ^ colour);
  } else {
    std::memset(target, colour, count);
  }
}

inline void StorePixel(std::uint8_t& target, std::uint8_t colour, PutOp op) { StoreRun(&target, 1, colour, op); }

Coord ScreenX(int x) { return Coord{x} + State().viewPort.x1; }
Coord ScreenY(int y) { return Coord{y} + State().viewPort.y1; }

// The rectangle with corners (x1, y1) and (x2, y2), either way round, in screen coordinates.
PixelBox ScreenBox(int x1, int y1, int x2, int y2) {
  return {ScreenX(std::min(x1, x2)), ScreenY(std::min(y1, y2)), ScreenX(std::max(x1, x2)),
          ScreenY(std::max(y1, y2))};
}

PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool IsEmpty(const PixelBox& box) { return box.x1 > box.x2 || box.y1 > box.y2; }

bool Contains(const PixelBox& outer, const PixelBox& inner) {
  return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 &&
         inner.y2 <= outer.y2;
}

bool InClip(Coord x, Coord y) {
  const PixelBox& clip = State().clip;
  return clip.x1 <= x && x <= clip.x2 && clip.y1 <= y && y <= clip.y2;
}

// Fills a box that already lies inside the page.
void FillBox(const PixelBox& box, std::uint8_t colour) {
  const auto width = static_cast<std::size_t>(box.x2 - box.x1 + 1);
  for (Coord y = box.y1; y <= box.y2; ++y) StoreRun(PixelAt(box.x1, y), width, colour, kDrawOp);
}

void PlotClipped(Coord x, Coord y, std::uint8_t colour) {
  if (InClip(x, y)) StorePixel(*PixelAt(x, y), colour, kDrawOp);
}

void DrawScreenLine(Coord x1, Coord y1, Coord x2, Coord y2) {
  const std::optional<LineSpan> span = ClipLine(x1, y1, x2, y2, State().clip);
  if (!span) return;
  const std::uint16_t pattern = State().lineStyle == LineStyle::Dashed ? kDashPattern : kSolidPattern;
  const std::uint8_t colour = State().colour;
  const std::ptrdiff_t majorStep = span->majorDy * video::kWidth + span->majorDx;
  const std::ptrdiff_t minorStep = span->minorDy * video::kWidth + span->minorDx;
  std::uint8_t* pixel = PixelAt(span->x, span->y);
  std::int64_t error = span->error;
  for (Coord step = span->first;; ++step) {
    if ((pattern >> (15 - (step & 15))) & 1) StorePixel(*pixel, colour, kDrawOp);
    if (step == span->last) break;
    pixel += majorStep;
    error += span->errorStep;
    if (error >= span->errorLimit) {
      error -= span->errorLimit;
      pixel += minorStep;
    }
  }
}

// The glyph turned a quarter turn counter-clockwise: its top row becomes the cell's left
// column and its left column the cell's bottom row.
Glyph TurnedLeft(const Glyph& glyph) {
  Glyph turned{};
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if ((glyph[row] >> (7 - column)) & 1) {
        turned[7 - column] |= static_cast<std::uint8_t>(0x80 >> row);
      }
    }
  }
  return turned;
}

// Draws the set bits of an 8 x 8 cell bitmap with its top left at (x, y), each bit as a
// size x size block in the current colour, clipped.
void DrawCell(const Glyph& cell, Coord x, Coord y, int size) {
  const std::uint8_t colour = State().colour;
  const Coord extent = Coord{8} * size;
  if (size == 1 && Contains(State().clip, {x, y, x + 7, y + 7})) {
    std::uint8_t* row = PixelAt(x, y);
    for (const std::uint8_t bits : cell) {
      for (int column = 0; column < 8; ++column) {
        if ((bits >> (7 - column)) & 1) StorePixel(row[column], colour, kDrawOp);
      }
      row += video::kWidth;
    }
    return;
  }
  if (IsEmpty(Intersect(State().clip, {x, y, x + extent - 1, y + extent - 1}))) return;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (((cell[row] >> (7 - column)) & 1) == 0) continue;
      const Coord left = x + Coord{column} * size;
      const Coord top = y + Coord{row} * size;
      const PixelBox block = Intersect(State().clip, {left, top, left + size - 1, top + size - 1});
      if (!IsEmpty(block)) FillBox(block, colour);
    }
  }
}

// The side of a saved rectangle from a to b, either way round. A side longer than the header
// can hold is a caller's mistake; it is cut to the longest that fits.
Coord ImageSide(int a, int b) {
  const Coord side = std::abs(Coord{b} - Coord{a}) + 1;
  assert(side <= kMaxImageSide);
  return std::min(side, kMaxImageSide);
}

}  // namespace

void ResetGraphics() { State() = DrawingState{}; }

ScopedDrawingState::ScopedDrawingState() : own_(std::make_unique<DrawingState>()), previous_(currentState) {
  currentState = own_.get();
}

ScopedDrawingState::~ScopedDrawingState() { currentState = previous_; }

void SetColor(int colour) { State().colour = ColourIndex(colour); }

int GetColor() { return State().colour; }

void SetFillPattern(const FillPattern& pattern, int colour) {
  State().fillPattern = pattern;
  State().fillColour = ColourIndex(colour);
}

void Bar(int x1, int y1, int x2, int y2) {
  const DrawingState& state = State();
  const PixelBox box = Intersect(ScreenBox(x1, y1, x2, y2), state.clip);
  if (IsEmpty(box)) return;
  const auto width = static_cast<std::size_t>(box.x2 - box.x1 + 1);
  const std::uint8_t fillColour = state.fillColour;
  for (Coord y = box.y1; y <= box.y2; ++y) {
    const std::uint8_t bits = state.fillPattern[y & 7];
    std::uint8_t* row = PixelAt(box.x1, y);
    if (bits == 0xFF || bits == 0x00) {
      StoreRun(row, width, bits == 0xFF ? fillColour : 0, kDrawOp);
      continue;
    }
    for (Coord x = box.x1; x <= box.x2; ++x) {
      const bool set = (bits >> (7 - (x & 7))) & 1;
      StorePixel(row[x - box.x1], set ? fillColour : 0, kDrawOp);
    }
  }
}

void Line(int x1, int y1, int x2, int y2) {
  DrawScreenLine(ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2));
}

void MoveTo(int x, int y) {
  State().x = x;
  State().y = y;
}

void LineTo(int x, int y) {
  Line(State().x, State().y, x, y);
  MoveTo(x, y);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

// Lines are always one pixel wide and dashed lines have the one fixed pattern, so the pattern
// and thickness arguments are not used.
void SetLineStyle(LineStyle style, [[maybe_unused]] int pattern, [[maybe_unused]] int thickness) {
  assert(style == LineStyle::Solid || style == LineStyle::Dashed);
  State().lineStyle = style;
}

void Circle(int x, int y, int radius) {
  if (radius < 0) return;
  const Coord cx = ScreenX(x);
  const Coord cy = ScreenY(y);
  const Coord r = radius;
  if (IsEmpty(Intersect(State().clip, {cx - r, cy - r, cx + r, cy + r}))) return;
  const std::uint8_t colour = State().colour;
  // Midpoint circle over one octant, mirrored into the other seven; `decision` tells whether
  // the midpoint below the next pixel lies outside the circle.
  Coord dx = 0;
  Coord dy = r;
  Coord decision = 1 - r;
  while (dx <= dy) {
    for (const auto& [px, py] : {std::pair{dx, dy}, std::pair{dy, dx}}) {
      PlotClipped(cx + px, cy + py, colour);
      PlotClipped(cx - px, cy + py, colour);
      PlotClipped(cx + px, cy - py, colour);
      PlotClipped(cx - px, cy - py, colour);
    }
    if (decision < 0) {
      decision += 2 * dx + 3;
    } else {
      decision += 2 * (dx - dy) + 5;
      --dy;
    }
    ++dx;
  }
}

void PutPixel(int x, int y, int colour) {
  // Runs for every pixel of the image view: the drawing state is looked up once.
  const DrawingState& state = State();
  const Coord sx = Coord{x} + state.viewPort.x1, sy = Coord{y} + state.viewPort.y1;
  const PixelBox& clip = state.clip;
  if (clip.x1 <= sx && sx <= clip.x2 && clip.y1 <= sy && sy <= clip.y2)
    StorePixel(video::Vram().pages[state.activePage][sy * video::kWidth + sx], ColourIndex(colour), kDrawOp);
}

int GetPixel(int x, int y) {
  const Coord sx = ScreenX(x);
  const Coord sy = ScreenY(y);
  if (sx < 0 || sx > kMaxX || sy < 0 || sy > kMaxY) return 0;
  return *PixelAt(sx, sy);
}

void OutTextXY(int x, int y, std::string_view text) {
  const int size = State().textSize;
  const Coord cell = Coord{8} * size;
  if (State().textDirection == TextDirection::Horizontal) {
    Coord left = ScreenX(x);
    const Coord top = ScreenY(y);
    for (const char character : text) {
      if (left > State().clip.x2) break;
      if (left + cell > State().clip.x1) {
        DrawCell(GlyphOf(static_cast<std::uint8_t>(character)), left, top, size);
      }
      left += cell;
    }
    return;
  }
  // Vertical text reads from bottom to top: the last character is at the top.
  const Coord left = ScreenX(x);
  Coord top = ScreenY(y);
  for (auto character = text.rbegin(); character != text.rend(); ++character) {
    if (top > State().clip.y2) break;
    if (top + cell > State().clip.y1) {
      DrawCell(TurnedLeft(GlyphOf(static_cast<std::uint8_t>(*character))), left, top, size);
    }
    top += cell;
  }
}

// Only the 8 x 8 font exists. Size 0, and anything below it, draws as size 1.
void SetTextStyle([[maybe_unused]] int font, TextDirection direction, int size) {
  assert(font == 0);
  State().textDirection = direction;
  State().textSize = std::max(size, 1);
}

std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  return kImageHeaderBytes +
         static_cast<std::size_t>(ImageSide(x1, x2)) * static_cast<std::size_t>(ImageSide(y1, y2));
}

void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer) {
  const Coord width = ImageSide(x1, x2);
  const Coord height = ImageSide(y1, y2);
  buffer[0] = static_cast<std::uint8_t>(width & 0xFF);
  buffer[1] = static_cast<std::uint8_t>(width >> 8);
  buffer[2] = static_cast<std::uint8_t>(height & 0xFF);
  buffer[3] = static_cast<std::uint8_t>(height >> 8);
  std::uint8_t* pixels = buffer + kImageHeaderBytes;
  const Coord left = ScreenX(std::min(x1, x2));
  const Coord top = ScreenY(std::min(y1, y2));
  const PixelBox whole{left, top, left + width - 1, top + height - 1};
  const PixelBox area = Intersect(whole, State().clip);
  // What lies outside the clip area is saved as colour 0.
  if (!Contains(area, whole)) std::memset(pixels, 0, static_cast<std::size_t>(width * height));
  if (IsEmpty(area)) return;
  const auto areaWidth = static_cast<std::size_t>(area.x2 - area.x1 + 1);
  for (Coord y = area.y1; y <= area.y2; ++y) {
    std::memcpy(pixels + (y - top) * width + (area.x1 - left), PixelAt(area.x1, y), areaWidth);
  }
}

void PutImage(int x, int y, const std::uint8_t* buffer, PutOp op) {
  const Coord width = buffer[0] | (buffer[1] << 8);
  const Coord height = buffer[2] | (buffer[3] << 8);
  const std::uint8_t* pixels = buffer + kImageHeaderBytes;
  const Coord left = ScreenX(x);
  const Coord top = ScreenY(y);
  const PixelBox area = Intersect({left, top, left + width - 1, top + height - 1}, State().clip);
  if (IsEmpty(area)) return;
  for (Coord row = area.y1; row <= area.y2; ++row) {
    const std::uint8_t* source = pixels + (row - top) * width + (area.x1 - left);
    std::uint8_t* target = PixelAt(area.x1, row);
    for (Coord column = 0; column <= area.x2 - area.x1; ++column) {
      StorePixel(target[column], ColourIndex(source[column]), op);
    }
  }
}

// A page other than 0 and 1 is a caller's mistake; release builds ignore it.
void SetActivePage(int page) {
  const bool valid = page >= 0 && page < video::kPageCount;
  assert(valid);
  if (valid) State().activePage = page;
}

void ClearDevice() {
  video::Vram().pages[State().activePage].fill(0);
  MoveTo(0, 0);
}

// The viewport must lie on the screen with x1 <= x2 and y1 <= y2. Setting it moves the current
// position to its top left corner.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  assert(0 <= x1 && x1 <= x2 && x2 <= kMaxX && 0 <= y1 && y1 <= y2 && y2 <= kMaxY);
  State().viewPort = {x1, y1, x2, y2, clip};
  State().clip = clip ? Intersect(kScreen, {x1, y1, x2, y2}) : kScreen;
  MoveTo(0, 0);
}

ViewPort GetViewSettings() { return State().viewPort; }

// The colour registers hold six bits per primary; higher bits are dropped as the VGA does. A
// register outside 0..63 is a caller's mistake; release builds ignore it.
void SetRGBPalette(int colourRegister, int r, int g, int b) {
  const bool valid = colourRegister >= 0 && colourRegister < video::kRegisterCount;
  assert(valid);
  if (!valid) return;
  const auto sixBits = [](int v) { return static_cast<std::uint8_t>(v & 0x3F); };
  video::Vram().registers[colourRegister] = {sixBits(r), sixBits(g), sixBits(b)};
}

}  // namespace gfx
