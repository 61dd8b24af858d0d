#include "fuzz/support/fuzz_headless.h"

#include <string>
#include <utility>

#include "app/program.h"
#include "fuzz/support/fuzz_check.h"
#include "image/image_store.h"
#include "platform/backend.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"

namespace {

void PrepareHeadless(std::string_view script) {
  ResetProgram();
  headless::ResetHeadless();
  platform::SelectBackend(platform::BackendKind::Headless);
  std::string error;
  Require(headless::LoadKeyScript(script, &error), "the fuzz target's key script is valid: " + error);
}

}  // namespace

ProgramEnd RunWholeProgram(std::string_view script, headless::WaitObserver observer) {
  PrepareHeadless(script);
  headless::SetWaitObserver(std::move(observer));
  const ProgramEnd end = RunProgram();
  headless::ResetHeadless();
  return end;
}

HeadlessCommandSession::HeadlessCommandSession(std::string_view script) {
  PrepareHeadless(script);
  platform::OpenDisplay();
  gfx::ResetGraphics();
  for (int k = 0; k < video::kColourCount; ++k) gfx::SetRGBPalette(video::kColourRegister[k], 4 * k + 3, 4 * k + 3, 4 * k + 3);
  ReserveImageStore();
}

HeadlessCommandSession::~HeadlessCommandSession() {
  ProgramEnd end;
  ShutDownProgram(&end);
  headless::ResetHeadless();
}

bool IsRuntimeError(const ProgramEnd& end) {
  return end.exitCode != 0 && end.consoleLines.starts_with("Runtime error " + std::to_string(end.exitCode) + "\n");
}
