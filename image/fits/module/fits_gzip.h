#pragma once

#include <cstdint>
#include <string>

// A gzip-compressed FITS file is inflated against its own headers: each header is inflated
// first, and the data unit it declares is judged against the import's limits (image_limits.h)
// before a byte of it is inflated: up to the first HDU that holds an image of two axes (the one
// the reader takes) a data unit beyond them is refused, after it the inflation stops there. So
// a small stream that would inflate to gigabytes is refused as soon as its header shows it, in
// the time and memory of that header.

// The most data the inflated HDUs may hold in all: a plane of the largest picture in 64-bit values.
inline constexpr std::int64_t kLargestInflatedData = std::int64_t{8} << 27;

// True when the file's first bytes are a gzip stream's.
bool StartsGzipStream(const unsigned char* start, std::size_t size);

// Inflates the gzip stream read from `source` into `target`, an empty file open for writing.
// Answers empty when the stream has been inflated as far as the reader needs, otherwise the
// reason. A stream that ends early, or a header CFITSIO cannot read, ends the inflation
// without a reason: CFITSIO then reads what there is and says what is wrong with it.
std::string InflateFitsStream(int source, int target);
