/*
 * Frames one run: reset, start-up and command loop, then a shutdown that is reached whether they
 * return or throw a ProgramEnd.
 */
#include "app/program.h"

#include "core/app_state.h"
#include "app/command_loop.h"
#include "app/start_up.h"
#include "core/result_file.h"
#include "image/image_store.h"
#include "image/test_image.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"
#include "screen/cursor.h"
#include "screen/graphics.h"

void ResetProgram() {
  ResetAppState();
  ResetKeyQueue();
  video::ResetVram();
  gfx::ResetGraphics();
  ReleaseImageStore();
  CloseResultFileQuietly();
  ForgetOwnAppendedPairs();
  ResetTestImageGenerator();
  ReleaseCursorImages();
}

void ShutDownProgram(ProgramEnd* end) {
  platform::CloseDisplay();
  ReleaseCursorImages();
  ReleaseImageStore();
  // After a failed run only the quiet close below is used, so a close error cannot replace the
  // exit code already set.
  if (end->exitCode == 0 && ResultFileIsOpen()) {
    try {
      CloseResultFile();
    } catch (const ProgramEnd& failedClose) {
      *end = failedClose;
    }
  }
  CloseResultFileQuietly();
  ResetKeyQueue();
}

ProgramEnd RunProgram() {
  // Clears what an earlier run in the same process left, before start-up reserves the store again.
  ResetProgram();
  ProgramEnd end;
  try {
    StartUp();
    CommandLoop();
  } catch (const ProgramEnd& ended) {
    end = ended;
  }
  ShutDownProgram(&end);
  return end;
}
