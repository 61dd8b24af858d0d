#include "screen/message_lines.h"

#include "platform/backend.h"
#include "platform/timing.h"
#include "screen/graphics.h"

void ClearPromptLine() {
  gfx::SetFillPattern(gfx::kEmptyFill, 9);
  gfx::Bar(0, 336, 530, 349);
}

// The message line's clearing reaches down to y = 370 and so takes the top pixel row of the
// status text with it; the old screen did the same.
void ShowMessage(std::string_view text, int ms) {
  gfx::SetColor(15);
  gfx::OutTextXY(450, 360, text);
  Delay(ms);
  gfx::SetFillPattern(gfx::kEmptyFill, 11);
  gfx::Bar(445, 355, 639, 370);
}

void ShowStatus(std::string_view text) {
  gfx::SetFillPattern(gfx::kEmptyFill, 11);
  gfx::Bar(445, 365, 639, 380);
  gfx::SetColor(15);
  gfx::OutTextXY(450, 370, text);
  platform::PresentIfDue();
}
