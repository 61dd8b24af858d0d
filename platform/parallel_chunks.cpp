#include "platform/parallel_chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void RunChunks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstGuard;
  const auto take = [&] {
    for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(firstGuard);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  // The first helper starts the others, so that this thread begins its share at once. Where the
  // system has no thread to give, those started and this one do the rest.
  const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), count);
  std::vector<std::jthread> helpers(wanted > 0 ? wanted - 1 : 0);
  const auto startOthers = [&] {
    for (std::size_t t = 1; t < helpers.size(); ++t) {
      try {
        helpers[t] = std::jthread(take);
      } catch (...) {
        break;  // nothing may leave a thread's own function
      }
    }
    take();
  };
  if (!helpers.empty()) {
    try {
      helpers[0] = std::jthread(startOthers);
    } catch (const std::system_error&) {
      // no thread to be had: this one does it all
    }
  }
  take();
  // The first helper has made the others by the time it is joined.
  if (!helpers.empty() && helpers[0].joinable()) helpers[0].join();
  helpers.clear();
  if (first) std::rethrow_exception(first);
}
