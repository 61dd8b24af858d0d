#pragma once

#include <algorithm>
#include <cstdint>

// The processors one computation of this process may take on threads of its own while others run
// beside it (count --jobs measures several images at once, and each may decode tiles or sum a
// spectrum on threads): the machine's processors shared evenly among those running when it
// starts. A share is held for as long as the computation runs.
class ProcessorShare {
 public:
  ProcessorShare();
  ~ProcessorShare();
  ProcessorShare(const ProcessorShare&) = delete;
  ProcessorShare& operator=(const ProcessorShare&) = delete;

  // The threads the computation may run, at least 1.
  unsigned Threads() const { return threads_; }

  // Of those, one for each `eachAtLeast` of `work` at most (at least 1): a small task is done
  // sooner on fewer threads than the time it takes to start them.
  unsigned ThreadsFor(std::int64_t work, std::int64_t eachAtLeast) const {
    return static_cast<unsigned>(std::clamp<std::int64_t>(work / std::max<std::int64_t>(eachAtLeast, 1), 1, threads_));
  }

 private:
  unsigned threads_ = 1;
};
