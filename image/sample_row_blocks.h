#pragma once

#include <functional>

#include "core/sample_view.h"
#include "image/sample_plane.h"
#include "platform/outcome.h"

// The samples of an image plane given a block of rows at a time, from a file that is read again
// for each pass: what a count that needs no more than a bit a pixel of the whole frame reads, so
// that no more than a block of the samples is ever held.
class SampleRowBlocks {
 public:
  virtual ~SampleRowBlocks() = default;

  // The plane without its samples: what ReadSourceImage would give but the samples themselves.
  virtual const SamplePlane& Form() const = 0;

  // One pass: calls visit(rows, top) for blocks of rows that together cover the plane once, in
  // an order of the reader's own; `rows` holds the samples of the plane's rows top, top + 1, ...
  // exactly as the plane would hold them, and is valid during the call only. A file that cannot
  // be read through fails the pass with the reason.
  virtual Outcome<void> ForEachBlock(const std::function<void(const SampleView& rows, int top)>& visit) = 0;
};
