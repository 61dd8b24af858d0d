#include "screen/highlight.h"

#include "core/app_state.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/message_lines.h"

namespace {

constexpr const char* kHighlightStatus = "Zvyraznene okno";

}  // namespace

void HighlightCommand() {
  AppState& app = App();
  app.highlightWindow = !app.highlightWindow;
  DrawImage();
  if (app.highlightWindow) {
    ShowHighlightStatus();
  } else {
    ShowStatus("");
  }
}

void ShowHighlightStatus() {
  if (!App().highlightWindow) return;
  // The grids of Z and A are drawn in the colour the last command left; the status text must
  // not change it.
  const int colour = gfx::GetColor();
  ShowStatus(kHighlightStatus);
  gfx::SetColor(colour);
}
