// The decoder's own allocator functions in front of the C library's, so that a library that
// crashes after one of its allocations failed (a pointer it never checked) is known to have run
// out of memory: the decoder's process ends as out of memory then (decoder_limits.h), not as a
// crash. The executable's definitions stand in for the C library's in every library of the
// process, libvips' and its loaders' too; the C library's own functions do the work.
#include <csignal>
#include <cstddef>

#include <unistd.h>

#include "image/decoder/decoder_limits.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void __libc_free(void* memory);
}

namespace {

volatile std::sig_atomic_t allocationFailed = 0;

void* Noted(void* memory, bool asked) {
  if (memory == nullptr && asked) allocationFailed = 1;
  return memory;
}

// A crash after a failed allocation ends as running out of memory; any other keeps its signal.
void OnCrash(int signal) {
  if (allocationFailed != 0) EndOutOfMemory();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return Noted(__libc_malloc(size), true); }
void* calloc(std::size_t count, std::size_t size) { return Noted(__libc_calloc(count, size), count != 0 && size != 0); }
void* realloc(void* memory, std::size_t size) { return Noted(__libc_realloc(memory, size), size != 0); }
void free(void* memory) { __libc_free(memory); }
}

void WatchAllocations() {
  // The handler runs on a stack of its own, as a crash may be a stack that ran out.
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  ::sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = OnCrash;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int crash : {SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGILL, SIGFPE}) ::sigaction(crash, &action, nullptr);
}
