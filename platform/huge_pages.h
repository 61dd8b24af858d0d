#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

// Huge pages (2 MiB on x86-64) for a large buffer about to be filled: it then costs a few dozen
// page faults instead of thousands. Only declarations and inline code, so that a reader module
// loaded on its own needs nothing else of this folder.

// Asks the kernel to back the memory from `start` on, `bytes` long, with huge pages where it
// can; only the whole huge pages inside the range are advised. A hint: where the kernel does
// not take it, nothing changes.
inline void AdviseHugePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;
  const auto from = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (from + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::uintptr_t end = (from + bytes) / kHugePageBytes * kHugePageBytes;
  if (first < end) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start, (void)bytes;
#endif
}
