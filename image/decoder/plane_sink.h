#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/sample_view.h"

// What a decoder says of the plane it decodes, beside its samples: the meaning of SamplePlane's
// fields of the same names (image/sample_plane.h).
struct PlaneFacts {
  SampleType type = SampleType::U8;
  int width = 0;
  int height = 0;
  double scale = 1;
  double zero = 0;
  std::optional<std::int64_t> blank;
  std::string kind;
  std::string header;
  bool rowsFromBottom = false;

  std::size_t SampleBytes() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(::SampleBytes(type));
  }
};

// Where a decoder puts the samples it decodes: in the decoder's process, the caller's mapped
// file (plane_output.h); in a test, a plane of its own.
class PlaneSink {
 public:
  virtual ~PlaneSink() = default;
  // The memory for the samples of the plane that `facts` describes (its type and size, decided
  // before the first sample is decoded), asked for once. Throws std::bad_alloc when there is none.
  virtual std::byte* Samples(const PlaneFacts& facts) = 0;
  // Told as soon as the picture's header gives its size, before memory for it is asked for: its
  // pixels, and the memory that decoding it takes at most (the decoder's buffers and the
  // samples), so that the decoder's process limits its memory, processor time and output to that.
  virtual void Expect(std::int64_t pixels, std::int64_t memoryBytes) = 0;
  // Ends the decoding for want of memory, from where a library reports it without returning (an
  // allocator's fatal error): the process ends, or an exception leaves.
  [[noreturn]] virtual void OutOfMemory() = 0;
};
