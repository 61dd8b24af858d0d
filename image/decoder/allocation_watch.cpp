// The decoder's own allocator functions in front of the C library's, for two things. A library
// that crashes after one of its allocations failed (a pointer it never checked) is known to
// have run out of memory: the decoder's process ends as out of memory then (decoder_limits.h),
// not as a crash. And every block comes zeroed: a decoder that a damaged file makes skip part of
// a buffer without a word gives zeros there, the same every time, never what the memory held
// before.
// The executable's definitions stand in for the C library's in every library of the process,
// libvips' and its loaders' too; the C library's own functions do the work.
#include <malloc.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <unistd.h>

#include "image/decoder/decoder_limits.h"

extern "C" {
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

volatile std::sig_atomic_t allocationFailed = 0;

void* Noted(void* memory, bool asked) {
  if (memory == nullptr && asked) allocationFailed = 1;
  return memory;
}

// An aligned block, zeroed.
void* Aligned(std::size_t alignment, std::size_t size) {
  void* memory = Noted(__libc_memalign(alignment, size), true);
  if (memory != nullptr) std::memset(memory, 0, size);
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
void* malloc(std::size_t size) { return Noted(__libc_calloc(1, size), true); }
void* calloc(std::size_t count, std::size_t size) { return Noted(__libc_calloc(count, size), count != 0 && size != 0); }
void* realloc(void* memory, std::size_t size) {
  const std::size_t before = memory != nullptr ? malloc_usable_size(memory) : 0;
  auto* grown = static_cast<char*>(Noted(__libc_realloc(memory, size), size != 0));
  if (grown != nullptr && size > before) std::memset(grown + before, 0, size - before);
  return grown;
}
void free(void* memory) { __libc_free(memory); }
void* memalign(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  *memory = Aligned(alignment, size);
  return *memory == nullptr && size != 0 ? ENOMEM : 0;
}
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
