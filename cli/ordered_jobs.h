#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs `work(i)` for every i in 0..count-1 on `threads` worker threads and hands each result to
// `deliver(i, result)` on the calling thread in the order of i: result i as soon as it and every
// result before it are done, while the workers go on with the later ones. While the calling
// thread waits, it calls `waiting(delivered)` about every 100 ms. `work` must not throw.
template <typename Result>
void RunInOrder(std::size_t count, int threads, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& deliver,
                const std::function<void(std::size_t)>& waiting) {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::optional<Result>> results(count);
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      Result result = work(i);
      {
        const std::lock_guard lock(mutex);
        results[i] = std::move(result);
      }
      done.notify_one();
    }
  };
  std::vector<std::jthread> pool;
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
  for (std::size_t t = 0; t < workers; ++t) pool.emplace_back(worker);
  for (std::size_t i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    while (!done.wait_for(lock, std::chrono::milliseconds(100), [&] { return results[i].has_value(); })) {
      lock.unlock();
      waiting(i);
      lock.lock();
    }
    Result result = std::move(*results[i]);
    results[i].reset();
    lock.unlock();
    deliver(i, result);
  }
}
