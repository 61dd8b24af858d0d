#include "app/start_up.h"

#include <cstdio>

#include "core/app_state.h"
#include "app/command_loop.h"
#include "app/select_image.h"
#include "app/start_image.h"
#include "image/image_store.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/timing.h"
#include "screen/cursor.h"
#include "screen/graphics.h"
#include "screen/layout.h"

namespace {

// Starts the 640 x 480 display with its grey ramp. Without a display the program ends with exit code 1.
void InitDisplay() {
  const Outcome<void> opened = platform::OpenDisplay();
  if (!opened) {
    std::fprintf(stderr, "Chyba inicializacie grafiky\n%s\n", opened.reason().c_str());
    Delay(1000);
    EndProgramWith(1, {});
  }
  gfx::ResetGraphics();
  SetGreyPalette();
}

// Shows the title until a key is pressed, and takes the whole key, both codes of an extended
// one too.
void ShowTitle() {
  DrawTitleScreen();
  WaitForKeyPress();
  while (KeyPressed()) ReadWholeKey();
}

}  // namespace

void StartUp() {
  ReserveImageStore();
  FlushKeyboard();
  InitDisplay();
  ShowTitle();
  gfx::ClearDevice();
  AppState& app = App();
  app.resultFileOpen = false;
  app.lastRaster1 = app.raster1;
  app.lastRaster2 = app.raster2;
  PrepareCursorImages();
  DrawLayout();
  TypeStartImageName();
  SelectImage();
}
