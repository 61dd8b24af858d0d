#include "screen/message_lines.h"

#include "platform/backend.h"
#include "platform/timing.h"
#include "screen/graphics.h"
#include "screen/layout.h"

void ClearPromptLine() {
  gfx::SetFillPattern(gfx::kEmptyFill, 9);
  gfx::Bar(kPromptLine);
}

// The message line's clearing takes the top pixel row of the status text with it, as the old
// screen's did (see kMessageLine).
void ShowMessage(std::string_view text, int ms) {
  gfx::SetColor(15);
  gfx::OutTextXY(kMessageAt, text);
  Delay(ms);
  gfx::SetFillPattern(gfx::kEmptyFill, 11);
  gfx::Bar(kMessageLine);
}

void ShowStatus(std::string_view text) {
  gfx::SetFillPattern(gfx::kEmptyFill, 11);
  gfx::Bar(kStatusLine);
  gfx::SetColor(15);
  gfx::OutTextXY(kStatusAt, text);
  platform::PresentIfDue();
}
