/*
 * Divides the machine's processors by an atomic count of the shares alive, once, at construction.
 */
#include "platform/processor_share.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

std::atomic<unsigned> running{0};

}  // namespace

ProcessorShare::ProcessorShare() {
  const unsigned sharing = ++running;
  // With 8 processors and 3 shares alive this gives 2; an unknown processor count (0) gives 1.
  threads_ = std::max(1u, std::thread::hardware_concurrency() / sharing);
}

ProcessorShare::~ProcessorShare() { --running; }
