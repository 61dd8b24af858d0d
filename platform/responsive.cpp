/*
 * Checks for an ending signal on every call, but pumps and presents only when 16 ms have passed
 * since the last pump.
 */
#include "platform/responsive.h"

#include <cstdint>

#include "platform/backend.h"
#include "platform/ending_signals.h"

namespace {

constexpr std::uint64_t kPumpIntervalMs = 16;

struct {
  std::uint64_t lastPumpMs = 0;
} responsive = {};

}  // namespace

void KeepResponsive() {
  EndIfSignalled();
  const std::uint64_t now = platform::NowMs();
  if (now - responsive.lastPumpMs < kPumpIntervalMs) return;
  responsive.lastPumpMs = now;
  platform::PumpEvents();
  platform::PresentIfDue();
}
