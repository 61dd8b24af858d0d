/*
 * Forwards display, input and clock calls through a table of function pointers, and itself keeps
 * the time and count of presents for both backends. Selecting a backend only switches the table,
 * closing and opening nothing, so it has to come before the display is opened.
 */
#include "platform/backend.h"

#include "platform/backend_headless.h"
#include "platform/backend_sdl.h"

namespace platform {

namespace {

constexpr std::uint64_t kPresentIntervalMs = 16;

// What a backend offers; every backend offers all of it.
struct BackendCalls {
  Outcome<void> (*open)();
  void (*close)();
  void (*present)();
  void (*pumpEvents)();
  void (*waitForInput)(int timeoutMs);
  std::uint64_t (*nowMs)();
};

// Entries go by position: close, present and pumpEvents share one type, so a swap would still
// compile.
constexpr BackendCalls kSdlCalls = {sdl_backend::Open,       sdl_backend::Close,        sdl_backend::Present,
                                    sdl_backend::PumpEvents, sdl_backend::WaitForInput, sdl_backend::NowMs};

constexpr BackendCalls kHeadlessCalls = {headless_backend::Open,         headless_backend::Close,
                                         headless_backend::Present,      headless_backend::PumpEvents,
                                         headless_backend::WaitForInput, headless_backend::NowMs};

struct {
  const BackendCalls* calls = &kSdlCalls;
  std::uint64_t lastPresentMs = 0;
  std::uint64_t presents = 0;
} backend = {};

}  // namespace

void SelectBackend(BackendKind kind) { backend.calls = kind == BackendKind::Sdl ? &kSdlCalls : &kHeadlessCalls; }

Outcome<void> OpenDisplay() {
  backend.lastPresentMs = 0;
  backend.presents = 0;
  return backend.calls->open();
}

void CloseDisplay() { backend.calls->close(); }

void Present() {
  // Taken before the drawing, so a present lasting 10 ms leaves 6 ms until the next is due.
  backend.lastPresentMs = NowMs();
  ++backend.presents;
  backend.calls->present();
}

void PresentIfDue() {
  // The headless clock moves only in timed waits, so a loop without them gets no further present
  // here.
  if (NowMs() - backend.lastPresentMs >= kPresentIntervalMs) Present();
}

void PumpEvents() { backend.calls->pumpEvents(); }

void WaitForInput(int timeoutMs) { backend.calls->waitForInput(timeoutMs); }

std::uint64_t NowMs() { return backend.calls->nowMs(); }

std::uint64_t PresentCount() { return backend.presents; }

}  // namespace platform
