/*
 * Copies page 0 of video memory at each wait through an observer, and writes a copy back on
 * request.
 */
#include "tests/support/wait_screens.h"

WaitScreens::WaitScreens() {
  headless::SetWaitObserver([this](headless::WaitKind kind, int ms) {
    screens_.push_back({kind, ms, video::Vram().pages[0]});
  });
}

WaitScreens::~WaitScreens() { headless::SetWaitObserver({}); }

std::vector<const WaitScreen*> WaitScreens::Of(headless::WaitKind kind) const {
  std::vector<const WaitScreen*> found;
  // The pointers lead into screens_, so a wait recorded later can invalidate them.
  for (const WaitScreen& screen : screens_)
    if (screen.kind == kind) found.push_back(&screen);
  return found;
}

void WaitScreens::Show(const WaitScreen& screen) { video::Vram().pages[0] = screen.page; }
