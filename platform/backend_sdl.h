#pragma once

#include <cstdint>

#include "platform/backend.h"

// The SDL2 window. Used only through platform/backend.h.
namespace sdl_backend {
platform::DisplayOpenResult Open();
void Close();
void Present();
void PumpEvents();
void WaitForInput(int timeoutMs);
std::uint64_t NowMs();
}  // namespace sdl_backend
