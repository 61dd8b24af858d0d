#pragma once

#include "platform/outcome.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Controls of the headless backend: keys come from a key script, delays advance a virtual
// clock, and tests may look at the screen at every wait.
namespace headless {

// Replaces the remaining script; fails, saying why, when the text is not a valid key script
// (the syntax is described in key_script.h).
Outcome<void> LoadKeyScript(std::string_view script);

// The file that receives a PNG of the visible page when the script has run out. A screenshot
// (this one, or one of the script's) that cannot be written ends the program with exit code 1
// and a line naming the file and the reason.
void SetFinalScreenshot(std::string path);

enum class WaitKind { Key, Delay };

// Called at every wait, before a key is fed (Key) or the clock advances (Delay, with `ms`).
using WaitObserver = std::function<void(WaitKind kind, int ms)>;
void SetWaitObserver(WaitObserver observer);

// Called at every present, when a window would show the visible page: what the user sees
// during long work that has no wait.
using PresentObserver = std::function<void()>;
void SetPresentObserver(PresentObserver observer);

// Forgets the script, the observers, the screenshot file and the clock.
void ResetHeadless();

}  // namespace headless
