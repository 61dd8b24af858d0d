#include "platform/ending_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/program_end.h"

namespace {

// Written by the handler, read everywhere else; a lock-free atomic is safe in a handler.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The self-pipe: the handler writes one byte, which is never read, so the read end stays
// readable from the first signal on.
int wakeRead = -1;
int wakeWrite = -1;

void NoteSignal(int number) {
  const int saved = errno;
  int expected = 0;
  pendingSignal.compare_exchange_strong(expected, number);
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void InstallEndingSignalHandlers() {
  if (wakeRead < 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
  }
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction previous = {};
    if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait that the signal interrupts returns, so that it can look.
    action.sa_flags = 0;
    ::sigaction(number, &action, nullptr);
  }
}

bool EndingSignalPending() { return pendingSignal.load() != 0; }

void EndIfSignalled() {
  if (const int number = pendingSignal.load(); number != 0) EndProgramWith(128 + number, {});
}

int EndingSignalDescriptor() { return wakeRead; }
