/*
 * Advises the kernel to use huge pages for the whole 2 MiB blocks inside a buffer.
 */
#include "platform/huge_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto from = reinterpret_cast<std::uintptr_t>(start);
  // The start rounds up and the end down: a buffer from 3 to 9 MiB gets 4 to 8 MiB advised.
  const std::uintptr_t first = (from + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::uintptr_t end = (from + bytes) / kHugePageBytes * kHugePageBytes;
  if (first < end) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start, (void)bytes;
#endif
}
