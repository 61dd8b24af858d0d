#include "platform/backend_headless.h"

#include <deque>
#include <utility>

#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/png_writer.h"
#include "platform/program_end.h"
#include "platform/video_memory.h"

namespace {

struct {
  std::deque<KeyScriptItem> script;
  headless::WaitObserver observer;
  headless::PresentObserver presentObserver;
  std::string finalScreenshot;
  std::uint64_t nowMs = 0;
} run = {};

// A screenshot that cannot be written ends the run with exit code 1: the picture asked for is
// missing, which must not pass for success.
void Screenshot(const std::string& path) {
  std::string error;
  if (!WritePagePng(path, video::Vram().pages[0], &error))
    EndProgramWith(1, "korvalumetrika: screenshot " + path + ": " + error + "\n");
}

}  // namespace

namespace headless {

bool LoadKeyScript(std::string_view script, std::string* error) {
  std::vector<KeyScriptItem> items;
  if (!ParseKeyScript(script, &items, error)) return false;
  run.script.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  return true;
}

void SetFinalScreenshot(std::string path) { run.finalScreenshot = std::move(path); }
void SetWaitObserver(WaitObserver observer) { run.observer = std::move(observer); }
void SetPresentObserver(PresentObserver observer) { run.presentObserver = std::move(observer); }
void ResetHeadless() { run = {}; }

}  // namespace headless

namespace headless_backend {

platform::DisplayOpenResult Open() { return {true, {}}; }

// There is no window: nothing to close, to show or to pump; keys arrive when the program waits.
void Close() {}
void PumpEvents() {}

void Present() {
  if (run.presentObserver) run.presentObserver();
}

void WaitForInput(int timeoutMs) {
  if (timeoutMs >= 0) {
    if (run.observer) run.observer(headless::WaitKind::Delay, timeoutMs);
    run.nowMs += static_cast<std::uint64_t>(timeoutMs);
    return;
  }
  if (run.observer) run.observer(headless::WaitKind::Key, 0);
  while (!run.script.empty()) {
    KeyScriptItem item = std::move(run.script.front());
    run.script.pop_front();
    if (!item.screenshotPath.empty()) {
      Screenshot(item.screenshotPath);
      continue;
    }
    if (item.click) {
      // A click that no loop accepts is gone, and the wait goes on to the next item.
      PushClick(*item.click);
      if (QueuedKeyCount() == 0) continue;
      return;
    }
    for (std::uint8_t byte : item.keyBytes) PushKeyBytes({byte});
    return;
  }
  // The script has run out: the program ends as if its window had been closed.
  if (!run.finalScreenshot.empty()) Screenshot(run.finalScreenshot);
  EndProgram();
}

std::uint64_t NowMs() { return run.nowMs; }

}  // namespace headless_backend
