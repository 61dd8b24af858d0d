#include "platform/backend.h"

#include "platform/backend_headless.h"
#include "platform/backend_sdl.h"

namespace platform {

namespace {

constexpr std::uint64_t kPresentIntervalMs = 16;

struct {
  BackendKind kind = BackendKind::Sdl;
  std::uint64_t lastPresentMs = 0;
} backend = {};

}  // namespace

void SelectBackend(BackendKind kind) { backend.kind = kind; }
BackendKind SelectedBackend() { return backend.kind; }

DisplayOpenResult OpenDisplay() {
  backend.lastPresentMs = 0;
  return backend.kind == BackendKind::Sdl ? sdl_backend::Open() : headless_backend::Open();
}

void CloseDisplay() {
  if (backend.kind == BackendKind::Sdl) sdl_backend::Close();
}

void Present() {
  backend.lastPresentMs = NowMs();
  if (backend.kind == BackendKind::Sdl) sdl_backend::Present();
  else headless_backend::Present();
}

void PresentIfDue() {
  if (NowMs() - backend.lastPresentMs >= kPresentIntervalMs) Present();
}

void PumpEvents() {
  if (backend.kind == BackendKind::Sdl) sdl_backend::PumpEvents();
}

void WaitForInput(int timeoutMs) {
  if (backend.kind == BackendKind::Sdl) sdl_backend::WaitForInput(timeoutMs);
  else headless_backend::WaitForInput(timeoutMs);
}

std::uint64_t NowMs() {
  return backend.kind == BackendKind::Sdl ? sdl_backend::NowMs() : headless_backend::NowMs();
}

}  // namespace platform
