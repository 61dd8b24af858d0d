/*
 * Waits against a fixed deadline, each pass only for what is left of it, looking for ending
 * signals before every wait and once more at the end.
 */
#include "platform/timing.h"

#include "platform/backend.h"
#include "platform/ending_signals.h"

void Delay(int ms) {
  platform::Present();
  if (ms <= 0) return;
  const std::uint64_t deadline = platform::NowMs() + static_cast<std::uint64_t>(ms);
  for (std::uint64_t now = platform::NowMs(); now < deadline; now = platform::NowMs()) {
    EndIfSignalled();
    platform::WaitForInput(static_cast<int>(deadline - now));
  }
  EndIfSignalled();
}
