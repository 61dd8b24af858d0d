#include "screen/cursor.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "core/app_state.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "screen/fields.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/layout.h"
#include "screen/message_lines.h"
#include "screen/profiles.h"

namespace {

using LineImage = std::unique_ptr<std::uint8_t[]>;

// Straight lines in colour 14, always put with XOR: a second put at the same place restores
// what was under them. The cross-hair is longHorizontal + longVertical across the view, the
// markers are shortVertical + shortHorizontal across the two profile strips.
struct CrossHairImages {
  LineImage longHorizontal;   // 256 x 1, x 3..258 of the view
  LineImage longVertical;     // 1 x 255, y 3..257 of the view
  LineImage shortVertical;    // 1 x 65, y 266..330 of the row-profile strip
  LineImage shortHorizontal;  // 65 x 1, x 267..331 of the column-profile strip
};
CrossHairImages crossHair;

constexpr int kCrossHairColour = 14;
constexpr int kHelpColour = 10;

// Copies the rectangle (0,0)-(x2,y2) of the active page into a buffer of its own.
LineImage GrabImage(int x2, int y2) {
  LineImage image(new (std::nothrow) std::uint8_t[gfx::ImageSize(0, 0, x2, y2)]);
  if (!image) RuntimeError(kErrorOutOfMemory, "not enough memory for the cross-hair");
  gfx::GetImage(0, 0, x2, y2, image.get());
  return image;
}

void XorPut(int x, int y, const LineImage& image) {
  assert(image && "PrepareCursorImages runs at start-up");
  gfx::PutImage(x, y, image.get(), gfx::PutOp::Xor);
}

// Shows the cross-hair through the cursor, or erases it when it is shown. Its two lines cross
// at the cursor's own view pixel, which the two puts therefore leave as it was.
void ToggleCrossHair() {
  const AppState& app = App();
  XorPut(kView.x1, viewY(app.cursorY), crossHair.longHorizontal);
  XorPut(viewX(app.cursorX), kView.y1, crossHair.longVertical);
}

// Shows the markers of the cursor's column and row in the profile strips, or erases them.
void ToggleMarkers() {
  const AppState& app = App();
  XorPut(viewX(app.cursorX), kRowProfileStrip.y1, crossHair.shortVertical);
  XorPut(kColumnProfileStrip.x1, viewY(app.cursorY), crossHair.shortHorizontal);
}

// Clears both strip interiors with the current fill, which paints colour 0 on every path here.
void ClearProfileStrips() {
  gfx::Bar(kRowProfileStrip);
  gfx::Bar(kColumnProfileStrip);
}

void ShowProfilesAtCursor() {
  const AppState& app = App();
  const int level = DrawProfiles(app.cursorY, app.cursorX);
  ShowCursorLevel(app.cursorY, app.cursorX, level);
  ToggleMarkers();
}

struct CursorMove {
  std::uint8_t scanCode;
  int columns, rows;
};

constexpr std::array<CursorMove, 8> kCursorMoves = {{
    {keys::kHome, -10, 0},
    {keys::kUp, 0, -1},
    {keys::kPageUp, 0, -10},
    {keys::kLeft, -1, 0},
    {keys::kRight, 1, 0},
    {keys::kEnd, 10, 0},
    {keys::kDown, 0, 1},
    {keys::kPageDown, 0, 10},
}};

// Moves the cursor as the extended key says; other extended keys move nothing.
void ApplyMove(std::uint8_t scanCode) {
  for (const CursorMove& move : kCursorMoves) {
    if (move.scanCode != scanCode) continue;
    App().cursorX += move.columns;
    App().cursorY += move.rows;
    return;
  }
}

// Brings a cursor that left the view (the image, or the part of it that the full-resolution
// view shows) back to the nearest edge; true when it had left.
bool ClampCursorToView() {
  AppState& app = App();
  const ViewSpan columns = ViewColumns(), rows = ViewRows();
  const int column = std::clamp(app.cursorX, columns.first, columns.last);
  const int row = std::clamp(app.cursorY, rows.first, rows.last);
  const bool outside = column != app.cursorX || row != app.cursorY;
  app.cursorX = column;
  app.cursorY = row;
  return outside;
}

// The image pixel under a click in the view; nothing for a click beside the view, or for a
// click scan code that came without a click.
struct ImagePixel {
  int column, row;
};
std::optional<ImagePixel> PixelUnderClick() {
  const std::optional<ScreenPoint> click = TakeClick();
  if (!click || !kView.Holds(click->x, click->y)) return std::nullopt;
  return ImagePixel{ColumnAtViewX(click->x), RowAtViewY(click->y)};
}

// Both cursor loops. Region mode (App().selectingRegion) shows the row and column; profile mode
// shows the profiles, the markers and the level. Every extended key redraws everything it
// shows, whether it moved the cursor or not. A left click in the view moves the cursor to the
// pixel under it as the cursor keys would; a click elsewhere does nothing.
void RunCursorLoop(bool listRasters) {
  AppState& app = App();
  const bool regionMode = app.selectingRegion;
  ToggleCrossHair();
  if (regionMode) {
    ShowCursor(app.cursorY, app.cursorX);
  } else {
    ShowProfilesAtCursor();
  }
  AcceptClicks(true);
  for (;;) {
    const WholeKey key = ReadWholeKey();
    if (key.Is(keys::kEnter) || key.Is(keys::kEsc)) break;
    if (!key.extended) continue;
    std::optional<ImagePixel> clicked;
    if (key.code == keys::kClick) {
      clicked = PixelUnderClick();
      if (!clicked) continue;  // beside the view the mouse does nothing
    }

    ToggleCrossHair();
    if (!regionMode) ToggleMarkers();
    if (clicked) {
      app.cursorX = clicked->column;
      app.cursorY = clicked->row;
    } else {
      ApplyMove(key.code);
    }
    if (ClampCursorToView()) {
      ShowMessage(" Kurzor mimo obrazovku ", kMessageMs);
      FlushKeyboard();
      ShowKeyHelp();
    }
    ToggleCrossHair();
    if (regionMode) {
      if (listRasters) ListPossibleRasters();
      ShowCursor(app.cursorY, app.cursorX);
    } else {
      ClearProfileStrips();
      ShowProfilesAtCursor();
    }
  }
  AcceptClicks(false);
  ToggleCrossHair();
  if (!regionMode) ClearProfileStrips();  // the markers go with the profiles
}

// A lasting mark of a corner: lines through the cursor across the whole view, in the current
// colour.
void DrawLinesThroughCursor() {
  const AppState& app = App();
  const int x = viewX(app.cursorX);
  const int y = viewY(app.cursorY);
  gfx::Line(kView.x1, y, kView.x2, y);
  gfx::Line(x, kView.y1, x, kView.y2);
}

}  // namespace

void PrepareCursorImages() {
  gfx::SetActivePage(1);
  gfx::SetColor(kCrossHairColour);
  gfx::Line(0, 0, 255, 0);
  gfx::Line(0, 0, 0, 254);
  crossHair.longHorizontal = GrabImage(255, 0);
  crossHair.shortHorizontal = GrabImage(64, 0);
  crossHair.longVertical = GrabImage(0, 254);
  crossHair.shortVertical = GrabImage(0, 64);
  gfx::ClearDevice();
  gfx::SetActivePage(0);
}

void ReleaseCursorImages() { crossHair = {}; }

void ShowKeyHelp() {
  gfx::SetFillPattern(gfx::kSolidFill, 0);
  gfx::Bar(kPromptLine);
  gfx::SetColor(kHelpColour);
  gfx::OutTextXY(kPromptAt, "Home , End , PageUp , PageDown , Enter , <- , -> ,   ,");
  // Turned a quarter turn, "-" over "<" is a down arrow in the three blanks, and ">" over "-"
  // an up arrow after the last comma.
  gfx::SetTextStyle(0, gfx::TextDirection::Vertical, 1);
  gfx::OutTextXY(415, 342, "<");
  gfx::OutTextXY(415, 337, "-");
  gfx::OutTextXY(450, 335, ">");
  gfx::OutTextXY(450, 340, "-");
  gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, 1);
}

void MoveCursor() { RunCursorLoop(false); }

void MoveSecondCorner() { RunCursorLoop(true); }

void BrightnessCutCommand() {
  ShowKeyHelp();
  MoveCursor();
  ClearPromptLine();
}

void RegionCommand() {
  AppState& app = App();
  app.selectingRegion = true;
  ShowKeyHelp();
  MoveCursor();
  app.regionX1 = app.cursorX;
  app.regionY1 = app.cursorY;
  DrawLinesThroughCursor();  // in colour 15, left by ShowCursor

  MoveSecondCorner();
  app.regionX2 = app.cursorX;
  app.regionY2 = app.cursorY;
  if (app.regionX1 > app.regionX2) std::swap(app.regionX1, app.regionX2);
  if (app.regionY1 > app.regionY2) std::swap(app.regionY1, app.regionY2);
  DrawLinesThroughCursor();

  ClearPromptLine();
  ShowRegion();
  app.selectingRegion = false;
}
