#pragma once

#include "platform/sdl_library.h"

// The window's wait for events knows nothing of signals. While the window is open, a small
// thread of its own waits for a signal that asks the program to end (ending_signals.h) and
// then pushes an event, so that the wait returns and the program can end.
namespace sdl_backend {

// Starts the thread, which pushes its event through `sdl`; does nothing when the signal
// handlers are not installed.
void StartSignalWake(const sdl_library::Functions& sdl);

// Stops the thread, before SDL is shut down.
void StopSignalWake();

}  // namespace sdl_backend
