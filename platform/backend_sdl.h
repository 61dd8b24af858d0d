#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/outcome.h"

// The SDL2 window. Used only through platform/backend.h.
namespace sdl_backend {
Outcome<void> Open();
void Close();
void Present();
void PumpEvents();
void WaitForInput(int timeoutMs);
std::uint64_t NowMs();
}  // namespace sdl_backend
