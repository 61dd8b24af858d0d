#pragma once

#include <cstdint>

#include "platform/backend.h"

// The headless backend. Used only through platform/backend.h; controlled through headless.h.
namespace headless_backend {
platform::DisplayOpenResult Open();
void Close();
void Present();
void PumpEvents();
void WaitForInput(int timeoutMs);
std::uint64_t NowMs();
}  // namespace headless_backend
