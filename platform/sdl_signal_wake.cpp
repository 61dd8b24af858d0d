/*
 * A single thread sleeps in poll on two descriptors: one turns readable on an ending signal, the
 * other is a pipe that lets StopSignalWake end the thread without one. It pushes at most one event
 * and then finishes, but stays joinable until stopped.
 */
#include "platform/sdl_signal_wake.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/ending_signals.h"

namespace sdl_backend {

namespace {

struct {
  std::thread thread;
  int stopRead = -1;
  int stopWrite = -1;
} wake = {};

// Waits for the signal descriptor or the stop pipe; on a signal, pushes an event of no meaning,
// which ends the window's wait.
void WaitForSignal(const sdl_library::Functions* sdl, int signalFd, int stopFd, Uint32 eventType) {
  pollfd ready[2] = {{signalFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  while (::poll(ready, 2, -1) < 0 && errno == EINTR) {
  }
  if ((ready[0].revents & POLLIN) == 0) return;
  SDL_Event event = {};
  event.type = eventType;
  sdl->PushEvent(&event);
}

}  // namespace

void StartSignalWake(const sdl_library::Functions& sdl) {
  const int signalFd = EndingSignalDescriptor();
  // A joinable thread means a start is still in force; assigning over it would terminate the
  // program.
  if (signalFd < 0 || wake.thread.joinable()) return;
  const Uint32 eventType = sdl.RegisterEvents(1);
  int ends[2];
  if (eventType == static_cast<Uint32>(-1) || ::pipe2(ends, O_CLOEXEC) != 0) return;
  wake.stopRead = ends[0];
  wake.stopWrite = ends[1];
  wake.thread = std::thread(WaitForSignal, &sdl, signalFd, wake.stopRead, eventType);
}

void StopSignalWake() {
  if (!wake.thread.joinable()) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wake.stopWrite, &byte, 1);
  // Joining comes before closing, so that poll never watches a closed or reused descriptor.
  wake.thread.join();
  ::close(wake.stopRead);
  ::close(wake.stopWrite);
  wake = {};
}

}  // namespace sdl_backend
