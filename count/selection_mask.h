#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "count/count_source.h"
#include "count/counted_image.h"
#include "measure/box_counter.h"

// The selections of an image's windows over its whole frame as one byte a pixel, the form a
// mask file holds: bit k (from 0) set where the k-th window selects the pixel, so that the first
// window alone is 1; kMaskUndefined where the pixel has no value; 0 outside the region.

inline constexpr std::size_t kMostMaskWindows = 7;
inline constexpr std::uint8_t kMaskUndefined = 255;

// The frame's defined pixels (rows from the top), or nothing when every pixel is.
std::optional<measure::WindowMask> DefinedPixelsOf(const CountSource& source);

// The bytes, rows from the top, of windows measured with CountRequest::keepSelections (at most
// kMostMaskWindows of them, all of one region).
std::vector<std::uint8_t> SelectionMaskOf(const CountSource& source, const std::vector<CountedImage>& windows);
