#include "screen/fields.h"

#include <string>

#include "core/app_state.h"
#include "screen/graphics.h"
#include "screen/text_format.h"

namespace {

constexpr int kValueX = 440;
constexpr int kValueRight = 520;
constexpr int kResultsX = 400;
constexpr int kDimensionMaxChars = 10;

// Clears one line of a field with the current fill (a prompt, the key help, a message or the
// status line has always just left a fill that paints colour 0) and writes the value.
void WriteFieldLine(int y, const std::string& text) {
  gfx::Bar(kValueX, y, kValueRight, y + 7);
  gfx::SetColor(15);
  gfx::OutTextXY(kValueX, y, text);
}

}  // namespace

void ShowImageName() { WriteFieldLine(20, App().imageName); }

void ShowFilter() { WriteFieldLine(30, IntText(App().filterLow) + " - " + IntText(App().filterHigh)); }

void ShowRasters() { WriteFieldLine(40, IntText(App().raster1) + "," + IntText(App().raster2)); }

void ShowCursor(int row, int column) {
  WriteFieldLine(50, IntText(row));
  WriteFieldLine(60, IntText(column));
}

void ShowCursorLevel(int row, int column, int level) {
  ShowCursor(row, column);
  WriteFieldLine(70, IntText(level));
}

void ShowRegion() {
  const AppState& app = App();
  gfx::SetColor(15);
  gfx::Bar(kValueX, 80, kValueRight, 97);
  gfx::OutTextXY(kValueX, 80, IntTextWidth(app.regionX1, 3) + "," + IntTextWidth(app.regionY1, 3));
  gfx::OutTextXY(kValueX, 90, IntTextWidth(app.regionX2, 3) + "," + IntTextWidth(app.regionY2, 3));
}

void ClearResults() {
  gfx::SetFillPattern(gfx::kSolidFill, 0);
  gfx::SetColor(15);
  gfx::Bar(355, 152, 520, 165);
  gfx::Bar(355, 182, 520, 195);
}

void ShowResults() {
  const AppState& app = App();
  ClearResults();
  gfx::OutTextXY(kResultsX, 154, IntText(app.count1) + "," + IntText(app.count2));
  gfx::OutTextXY(kResultsX, 184, RealText(app.dimension, 2, 5).substr(0, kDimensionMaxChars));
}
