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
  bool refusedCharacterTyped = false;  // the last key given was a character outside ASCII
} run = {};

bool IsRefusedCharacter(const KeyScriptItem& item) {
  return item.keyBytes.size() == 2 && item.keyBytes[0] == keys::kExtended && item.keyBytes[1] == keys::kCharacterOutsideAscii;
}

// The rest of the word of a refused character is typed while the program shows its message:
// the keys are in the queue during the delay, so that a reader that drops what was typed
// meanwhile drops them, as in the window.
void TypeRestOfWord() {
  while (!run.script.empty() && run.script.front().inWord) {
    for (std::uint8_t byte : run.script.front().keyBytes) PushKeyBytes({byte});
    run.script.pop_front();
  }
}

// A screenshot that cannot be written ends the run with exit code 1: the picture asked for is
// missing, which must not pass for success.
void Screenshot(const std::string& path) {
  if (const Outcome<void> written = WritePagePng(path, video::Vram().pages[0]); !written)
    EndProgramWith(1, "korvalumetrika: screenshot " + path + ": " + written.reason() + "\n");
}

}  // namespace

namespace headless {

Outcome<void> LoadKeyScript(std::string_view script) {
  Outcome<std::vector<KeyScriptItem>> items = ParseKeyScript(script);
  if (!items) return Failure{items.reason()};
  run.script.assign(std::make_move_iterator(items->begin()), std::make_move_iterator(items->end()));
  return {};
}

void SetFinalScreenshot(std::string path) { run.finalScreenshot = std::move(path); }
void SetWaitObserver(WaitObserver observer) { run.observer = std::move(observer); }
void SetPresentObserver(PresentObserver observer) { run.presentObserver = std::move(observer); }
void ResetHeadless() { run = {}; }

}  // namespace headless

namespace headless_backend {

Outcome<void> Open() { return {}; }

// There is no window: nothing to close, to show or to pump; keys arrive when the program waits.
void Close() {}
void PumpEvents() {}

void Present() {
  if (run.presentObserver) run.presentObserver();
}

void WaitForInput(int timeoutMs) {
  if (timeoutMs >= 0) {
    if (std::exchange(run.refusedCharacterTyped, false)) TypeRestOfWord();
    if (run.observer) run.observer(headless::WaitKind::Delay, timeoutMs);
    run.nowMs += static_cast<std::uint64_t>(timeoutMs);
    return;
  }
  if (run.observer) run.observer(headless::WaitKind::Key, 0);
  run.refusedCharacterTyped = false;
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
    run.refusedCharacterTyped = IsRefusedCharacter(item);
    return;
  }
  // The script has run out: the program ends as if its window had been closed.
  if (!run.finalScreenshot.empty()) Screenshot(run.finalScreenshot);
  EndProgram();
}

std::uint64_t NowMs() { return run.nowMs; }

}  // namespace headless_backend
