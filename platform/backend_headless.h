#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/outcome.h"

// The headless backend. Used only through platform/backend.h; controlled through headless.h.
namespace headless_backend {
Outcome<void> Open();
void Close();
void Present();
void PumpEvents();
void WaitForInput(int timeoutMs);
std::uint64_t NowMs();
}  // namespace headless_backend
