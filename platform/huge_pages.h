#pragma once

#include <cstddef>

// Asks the kernel to back the memory from `start` on, `bytes` long, with huge pages (2 MiB on
// x86-64) where it can: a buffer of tens of megabytes about to be filled then costs a few
// dozen page faults instead of thousands. Only the whole huge pages inside the range are
// advised. A hint: where the kernel does not take it, nothing changes.
void AdviseHugePages(void* start, std::size_t bytes);

// Resizes an empty std::vector to `count` value-initialised elements, its memory advised for
// huge pages before the elements are first written.
template <typename Vector>
void ResizeInHugePages(Vector& vector, std::size_t count) {
  vector.reserve(count);
  AdviseHugePages(vector.data(), count * sizeof(typename Vector::value_type));
  vector.resize(count);
}
