#pragma once

#include "image/decoder/plane_sink.h"

// The decoder's side of decoded_plane_format.h: the samples go straight into the caller's file
// in memory (standard output), mapped here, sized once when their size is known.
class PlaneOutput final : public PlaneSink {
 public:
  explicit PlaneOutput(int fd) : fd_(fd) {}
  ~PlaneOutput() override;
  PlaneOutput(const PlaneOutput&) = delete;
  PlaneOutput& operator=(const PlaneOutput&) = delete;

  std::byte* Samples(const PlaneFacts& facts) override;
  void Expect(std::int64_t pixels, std::int64_t memoryBytes) override;
  [[noreturn]] void OutOfMemory() override;

  // Writes the texts and the trailer behind the samples, which must be those of `facts`. False
  // when they cannot be written.
  bool Finish(const PlaneFacts& facts);

 private:
  int fd_;
  std::byte* samples_ = nullptr;
  std::size_t sampleBytes_ = 0;
};
