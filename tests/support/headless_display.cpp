/*
 * Puts the program onto the headless backend with a key script, then either opens a display for
 * single procedures or runs the whole program. Both ways go through PrepareHeadlessRun, which
 * resets earlier state before it loads the script.
 */
#include "tests/support/headless_display.h"

#include <utility>

#include "app/program.h"
#include "image/image_store.h"
#include "platform/backend.h"
#include "screen/graphics.h"
#include "screen/layout.h"

bool PrepareHeadlessRun(std::string_view script, std::string* error) {
  ResetProgram();
  headless::ResetHeadless();
  platform::SelectBackend(platform::BackendKind::Headless);
  const Outcome<void> loaded = headless::LoadKeyScript(script);
  if (!loaded) *error = loaded.reason();
  return static_cast<bool>(loaded);
}

// A faulty script does not stop the set-up: the display is opened all the same, so
// StopHeadlessDisplay is due even after false.
bool StartHeadlessDisplay(std::string_view script, std::string* error) {
  const bool loaded = PrepareHeadlessRun(script, error);
  platform::OpenDisplay();
  gfx::ResetGraphics();
  SetGreyPalette();
  ReserveImageStore();
  return loaded;
}

void StopHeadlessDisplay() {
  ProgramEnd end;
  ShutDownProgram(&end);
  headless::ResetHeadless();
}

bool RunHeadlessProgram(std::string_view script, headless::WaitObserver observer, ProgramEnd* end, std::string* error,
                        headless::PresentObserver presentObserver) {
  if (!PrepareHeadlessRun(script, error)) return false;
  // The observers must follow the preparation, as that resets the backend.
  headless::SetWaitObserver(std::move(observer));
  headless::SetPresentObserver(std::move(presentObserver));
  *end = RunProgram();
  headless::ResetHeadless();
  return true;
}
