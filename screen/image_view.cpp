#include "screen/image_view.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/fields.h"
#include "screen/graphics.h"
#include "screen/prompts.h"

namespace {

constexpr int kHighestLevel = 255;

// The colour of each brightness value: its grey inside the FilterWindow, black outside.
std::array<std::uint8_t, 256> ViewColours() {
  std::array<std::uint8_t, 256> colours{};
  const int high = std::min(App().filterHigh, kHighestLevel);
  for (int v = std::max(App().filterLow, 0); v <= high; ++v) colours[v] = static_cast<std::uint8_t>(v / 16);
  return colours;
}

}  // namespace

// One pixel per even column of every even row, straight onto the visible screen.
void DrawImage() {
  const std::array<std::uint8_t, 256> colours = ViewColours();
  for (int row = 2; row <= kImageRows; row += 2)
    for (int column = 2; column <= kImageColumns; column += 2)
      gfx::PutPixel(viewX(column), viewY(row), colours[ReadPixel(column, row)]);
}

// Lines stand on the left and top edges of the boxes; no closing line is drawn at the far edge
// of the Region, as the old program did. A raster below 2 would give no step at all and is
// drawn with a step of one screen pixel.
void DrawGrid(int raster) {
  const AppState& app = App();
  const int step = std::max(raster / 2, 1);
  const int x1 = viewX(app.regionX1), y1 = viewY(app.regionY1);
  const int x2 = viewX(app.regionX2), y2 = viewY(app.regionY2);
  for (int x = x1; x <= x2; x += step) gfx::Line(x, y1, x, y2);
  for (int y = y1; y <= y2; y += step) gfx::Line(x1, y, x2, y);
}

void FilterCommand() {
  const int lower = PromptNumber(kPromptAt.x, kPromptAt.y, 0, kHighestLevel, "Uroven filtra dolna : ");
  if (!App().InputAccepted) return;
  const int upper = PromptNumber(kPromptAt.x, kPromptAt.y, lower, kHighestLevel, "Uroven filtra horna : ");
  if (!App().InputAccepted) return;
  App().filterLow = lower;
  App().filterHigh = upper;
  DrawImage();
  ShowFilter();
}
