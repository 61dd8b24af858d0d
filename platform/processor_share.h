#pragma once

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

 private:
  unsigned threads_ = 1;
};
