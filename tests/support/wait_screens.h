#pragma once

#include <vector>

#include "platform/headless.h"
#include "platform/video_memory.h"

// The visible page at every wait of a headless run (before each key is fed, and at each
// delay), for checking what the user saw while a procedure waited. Recording starts when the
// object is made, after the HeadlessSession, and stops when it goes.
struct WaitScreen {
  headless::WaitKind kind;
  int ms;
  video::Page page;
};

class WaitScreens {
 public:
  WaitScreens();
  ~WaitScreens();
  WaitScreens(const WaitScreens&) = delete;
  WaitScreens& operator=(const WaitScreens&) = delete;

  // The screens of the waits of one kind, in order.
  std::vector<const WaitScreen*> Of(headless::WaitKind kind) const;

  // Puts a recorded page back on the visible page, so that Pixel, AllColour and TextMismatch
  // read the screen as it was at that wait.
  static void Show(const WaitScreen& screen);

 private:
  std::vector<WaitScreen> screens_;
};
