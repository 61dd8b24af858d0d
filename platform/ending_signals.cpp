#include "platform/ending_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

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

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct sigaction NotingAction() {
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait that the signal interrupts returns, so that it can look.
  action.sa_flags = 0;
  return action;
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
  const struct sigaction action = NotingAction();
  for (const int number : kEndingSignals) {
    struct sigaction previous = {};
    if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

bool EndingSignalPending() { return pendingSignal.load() != 0; }

int PendingSignalExitCode() {
  const int number = pendingSignal.load();
  return number == 0 ? 0 : 128 + number;
}

void EndIfSignalled() {
  if (const int code = PendingSignalExitCode(); code != 0) EndProgramWith(code, {});
}

int EndingSignalDescriptor() { return wakeRead; }

EndingSignalsDeferred::EndingSignalsDeferred() {
  const struct sigaction action = NotingAction();
  for (unsigned k = 0; k < std::size(kEndingSignals); ++k) {
    struct sigaction previous = {};
    if (::sigaction(kEndingSignals[k], nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    if (::sigaction(kEndingSignals[k], &action, nullptr) == 0) deferred_ |= 1u << k;
  }
}

EndingSignalsDeferred::~EndingSignalsDeferred() {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (unsigned k = 0; k < std::size(kEndingSignals); ++k)
    if ((deferred_ & (1u << k)) != 0) ::sigaction(kEndingSignals[k], &fallback, nullptr);
  const int noted = pendingSignal.load();
  for (unsigned k = 0; k < std::size(kEndingSignals); ++k)
    if ((deferred_ & (1u << k)) != 0 && kEndingSignals[k] == noted) {
      pendingSignal.store(0);
      ::raise(noted);  // its default action ends the program here
    }
}
