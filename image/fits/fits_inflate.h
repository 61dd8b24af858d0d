#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/fits/fits_file.h"
#include "platform/outcome.h"

// A gzip-compressed FITS file is inflated in the process against its own headers: each header
// is inflated first and checked (fits_cards.h, fits_hdu.h), and the data unit it declares is
// judged against the import's limits (image_limits.h) before a byte of it is inflated: up to
// the HDU the reader is to take a data unit beyond them is refused, after it the inflation stops
// there. So a small stream that would inflate to gigabytes is refused as soon as its header
// shows it, in the time and memory of that header. A header that breaks the standard ends the
// inflation where it stands, for the reader of the inflated bytes to refuse with its reason.

// The most data the inflated HDUs may hold in all: a plane of the largest picture in 64-bit values.
inline constexpr std::int64_t kLargestInflatedFitsData = std::int64_t{8} << 27;

// What the inflated file holds of the data units: their bytes, or only their place (a hole of
// their size, which takes no memory), for a reader that reads the headers from the inflated
// file and a data unit from the stream itself (InflatedFitsBytes), pass after pass.
enum class InflatedData { Kept, Skipped };

// Inflates the gzip stream read from `source` into `target`, an empty file open for writing,
// as far as the reader needs for the HDU `choice` picks.
Outcome<void> InflateFitsFile(int source, int target, const FitsHduChoice& choice, InflatedData data = InflatedData::Kept);

// The inflated bytes of the gzip stream at `source` from `offset` on, in order: the data unit of
// an HDU that InflateFitsFile has inflated once already, read again. The stream is read from its
// start (the descriptor's offset is moved).
class InflatedFitsBytes {
 public:
  class Inflater;  // the one inflater of gzip-compressed FITS, InflateFitsFile's too

  static Outcome<std::unique_ptr<InflatedFitsBytes>> From(int source, std::int64_t offset);
  ~InflatedFitsBytes();

  // The next `size` bytes; a stream that ends before them fails.
  Outcome<void> Take(std::byte* data, std::size_t size);

 private:
  explicit InflatedFitsBytes(std::unique_ptr<Inflater> inflater);
  std::unique_ptr<Inflater> inflater_;
};
