#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/sample_view.h"

// The samples of one row of a view as arrays of T (the C++ type of the view's sample type) in
// the machine's byte order, which is what the loops over samples take. A row that the view holds
// so already (one sample after the other, in the machine's order) is given where it lies, in one
// piece; any other row (strided, reversed, big-endian) is copied a few hundred samples at a time
// into a buffer on the stack, so that no copy of the image is ever made.

namespace sample_rows {

// How many samples a piece of a gathered row holds: 4 KiB of doubles.
inline constexpr int kPieceSamples = 512;


// Whether the view's rows are arrays of T in the machine's order as they lie.
template <typename T>
bool RowsLieAsArrays(const SampleView& view) {
  const bool swapped = sizeof(T) > 1 && view.bigEndian != kMachineIsBigEndian;
  return view.columnStride == static_cast<std::ptrdiff_t>(sizeof(T)) && !swapped &&
         reinterpret_cast<std::uintptr_t>(view.data) % alignof(T) == 0 && view.rowStride % static_cast<std::ptrdiff_t>(alignof(T)) == 0;
}

// Calls visit(samples, count, firstColumn) for consecutive pieces of row `row` (0 at the top)
// that together hold its `view.width` samples from left to right.
template <typename T, typename Visit>
void ForEachPiece(const SampleView& view, int row, Visit&& visit) {
  const std::byte* first = view.data + static_cast<std::ptrdiff_t>(row) * view.rowStride;
  if (RowsLieAsArrays<T>(view)) {
    visit(reinterpret_cast<const T*>(first), static_cast<std::size_t>(view.width), 0);
    return;
  }
  const bool swapped = sizeof(T) > 1 && view.bigEndian != kMachineIsBigEndian;
  T piece[kPieceSamples];
  for (int column = 0; column < view.width; column += kPieceSamples) {
    const int count = std::min(kPieceSamples, view.width - column);
    const std::byte* at = first + static_cast<std::ptrdiff_t>(column) * view.columnStride;
    for (int i = 0; i < count; ++i, at += view.columnStride) {
      std::memcpy(&piece[i], at, sizeof(T));
      if (swapped) piece[i] = ByteSwapped(piece[i]);
    }
    visit(static_cast<const T*>(piece), static_cast<std::size_t>(count), column);
  }
}

}  // namespace sample_rows
