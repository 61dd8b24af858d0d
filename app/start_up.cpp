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
#include "platform/video_memory.h"
#include "screen/cursor.h"
#include "screen/graphics.h"
#include "screen/layout.h"

namespace {

// Starts the 640 x 480 display with its grey ramp: colour k is 4k + 3 of 63, set through the
// register the colour is mapped to. Without a display the program ends with exit code 1.
void InitDisplay() {
  const platform::DisplayOpenResult opened = platform::OpenDisplay();
  if (!opened.ok) {
    std::fprintf(stderr, "Chyba inicializacie grafiky\n%s\n", opened.reason.c_str());
    Delay(1000);
    EndProgramWith(1, {});
  }
  gfx::ResetGraphics();
  for (int k = 0; k < video::kColourCount; ++k) gfx::SetRGBPalette(video::kColourRegister[k], 4 * k + 3, 4 * k + 3, 4 * k + 3);
}

// Shows the title until a key is pressed, and takes the whole key, both codes of an extended
// one too.
void ShowTitle() {
  DrawTitleScreen();
  WaitForKeyPress();
  while (KeyPressed()) ReadKey();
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
