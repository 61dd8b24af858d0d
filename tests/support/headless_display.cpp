#include "tests/support/headless_display.h"

#include "app/program.h"
#include "image/image_store.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"

bool PrepareHeadlessRun(std::string_view script, std::string* error) {
  ResetProgram();
  headless::ResetHeadless();
  platform::SelectBackend(platform::BackendKind::Headless);
  return headless::LoadKeyScript(script, error);
}

bool StartHeadlessDisplay(std::string_view script, std::string* error) {
  const bool loaded = PrepareHeadlessRun(script, error);
  platform::OpenDisplay();
  gfx::ResetGraphics();
  for (int k = 0; k < video::kColourCount; ++k) gfx::SetRGBPalette(video::kColourRegister[k], 4 * k + 3, 4 * k + 3, 4 * k + 3);
  ReserveImageStore();
  return loaded;
}

void StopHeadlessDisplay() {
  ProgramEnd end;
  ShutDownProgram(&end);
  headless::ResetHeadless();
}
