// The chunks of a parallel run: each index once, on several threads, and a thrown exception
// brought back to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/parallel_chunks.h"

namespace {

TEST(ParallelChunksTest, RunsEveryIndexOnceWhateverTheThreads) {
  for (const unsigned threads : {0u, 1u, 3u, 64u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> runs(200);
    std::mutex guard;
    std::set<std::thread::id> workers;
    RunChunks(runs.size(), threads, [&](std::size_t i) {
      ++runs[i];
      const std::lock_guard lock(guard);
      workers.insert(std::this_thread::get_id());
    });
    for (const std::atomic<int>& n : runs) EXPECT_EQ(n, 1);
    EXPECT_LE(workers.size(), std::max(threads, 1u));
  }
  RunChunks(0, 4, [](std::size_t) { FAIL() << "no index to run"; });
}

TEST(ParallelChunksTest, AThrownExceptionReachesTheCallerAfterTheOthersReturn) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::atomic<int> running{0}, finished{0};
    EXPECT_THROW(RunChunks(1000, threads,
                           [&](std::size_t i) {
                             ++running;
                             if (i == 10) throw std::runtime_error("chunk 10");
                             --running;
                             ++finished;
                           }),
                 std::runtime_error);
    // Only the throwing call is left counted as running: every other had returned.
    EXPECT_EQ(running, 1);
    // On one thread the chunks go in order, and none is begun after the one that threw.
    if (threads == 1) {
      EXPECT_EQ(finished, 10);
    }
  }
}

}  // namespace
