#pragma once

#include <cstdint>
#include <string>

#include "platform/outcome.h"

// The boundary to the operating system's display and input. Two backends implement it: a real
// SDL2 window, and a headless one whose keys come from a script and whose clock is virtual.
// The backend is chosen once, before the display is opened; nothing above this layer knows
// which one runs.
namespace platform {

enum class BackendKind { Sdl, Headless };

void SelectBackend(BackendKind kind);

// Opens the 640 x 480 display (the window, for SDL); fails with why it could not be started, in
// the backend's words.
Outcome<void> OpenDisplay();

// Closes the display; does nothing when it is not open.
void CloseDisplay();

// Shows the visible page through the colour registers.
void Present();

// Presents when about 16 ms have passed since the last present; cheap enough for loops.
void PresentIfDue();

// Moves input that is already waiting into the key queue; never blocks.
void PumpEvents();

// Blocks until input arrives or `timeoutMs` pass (-1: until input), moving the input into the
// key queue. A closed window ends the program as the quit command does.
void WaitForInput(int timeoutMs);

// Milliseconds since some fixed point of this run.
std::uint64_t NowMs();

// The number of presents since the display was opened, for measuring how often long work
// shows the screen.
std::uint64_t PresentCount();

}  // namespace platform
