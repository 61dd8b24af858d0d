/*
 * Turns a stretch of one image row into doubles, choosing the loop once per call so that the type
 * and byte order need no test at each pixel. The public function finds the first sample and picks
 * the type, ReadInOrder settles the byte swap, and ReadTyped separates packed samples from strided
 * ones. Packed float and double samples go to AVX loops where the processor has them.
 */
#include "measure/sample_values.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace measure {

namespace {

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();


// The stored sample at `at`, in the machine's order; samples need not be aligned.
template <typename T, bool kSwap>
T Load(const std::byte* at) {
  // Copying the bytes avoids reading a T through a pointer that may be misaligned for it.
  T stored;
  std::memcpy(&stored, at, sizeof stored);
  if constexpr (kSwap) stored = ByteSwapped(stored);
  return stored;
}

// Real samples one after another in the machine's order, four at a time.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void ReadFloatsAvx(const std::byte* first, int count, double zero, double scale,
                                                  double* values) {
  const __m256d zeros = _mm256_set1_pd(zero), scales = _mm256_set1_pd(scale);
  int c = 0;
  for (; c + 4 <= count; c += 4) {
    const __m256d stored = _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(first) + c));
    // Multiplies and then adds, as the scalar expression does, so that a pixel's value does not
    // depend on whether it falls in a block or in the tail.
    _mm256_storeu_pd(values + c, _mm256_add_pd(zeros, _mm256_mul_pd(scales, stored)));
  }
  // Takes the samples left after the blocks of four: for a count of 10, the blocks cover 0 to 7
  // and this loop 8 and 9.
  for (; c < count; ++c) values[c] = zero + scale * static_cast<double>(Load<float, false>(first + c * sizeof(float)));
}

// Built for AVX whatever the rest of the program targets, so callers must check kHasAvx first.
__attribute__((target("avx"))) void ReadDoublesAvx(const std::byte* first, int count, double zero, double scale,
                                                   double* values) {
  const __m256d zeros = _mm256_set1_pd(zero), scales = _mm256_set1_pd(scale);
  int c = 0;
  for (; c + 4 <= count; c += 4) {
    const __m256d stored = _mm256_loadu_pd(reinterpret_cast<const double*>(first) + c);
    _mm256_storeu_pd(values + c, _mm256_add_pd(zeros, _mm256_mul_pd(scales, stored)));
  }
  for (; c < count; ++c) values[c] = zero + scale * Load<double, false>(first + c * sizeof(double));
}

// Asked once at start-up. The processor data must be initialised explicitly here, because this may
// run before the runtime has done so.
const bool kHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
#endif

template <typename T>
double Physical(T stored, double zero, double scale, const std::optional<T>& blank) {
  if constexpr (std::is_floating_point_v<T>) {
    return zero + scale * static_cast<double>(stored);  // NaN stays NaN
  } else {
    // The blank is compared with the stored number, before scaling: with blank -32768, zero 32768
    // and scale 1, a stored -32768 becomes NaN and not 0.
    return blank && stored == *blank ? kUndefined : zero + scale * static_cast<double>(stored);
  }
}

// One loop per sample type and byte order; samples one after another in the machine's order
// (the usual case) make a loop the compiler turns into vector instructions.
template <typename T, bool kSwap>
void ReadTyped(const SampleView& view, const std::byte* first, int count, double* values) {
  const double zero = view.zero, scale = view.scale;
  const std::optional<T> blank = BlankSampleOf<T>(view);
  // Packed means that the step between columns equals the sample size. A wider or negative step
  // takes the last loop, which follows the stride.
  if (!kSwap && view.columnStride == static_cast<std::ptrdiff_t>(sizeof(T))) {
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (std::is_same_v<T, float>)
      if (kHasAvx) return ReadFloatsAvx(first, count, zero, scale, values);
    if constexpr (std::is_same_v<T, double>)
      if (kHasAvx) return ReadDoublesAvx(first, count, zero, scale, values);
#endif
    for (int c = 0; c < count; ++c)
      values[c] = Physical(Load<T, false>(first + c * sizeof(T)), zero, scale, blank);
    return;
  }
  for (int c = 0; c < count; ++c)
    values[c] = Physical(Load<T, kSwap>(first + c * view.columnStride), zero, scale, blank);
}

template <typename T>
void ReadInOrder(const SampleView& view, const std::byte* first, int count, double* values) {
  // Single bytes have no order to swap, so they can take the packed loop whatever the view
  // declares.
  if (view.bigEndian == kMachineIsBigEndian || sizeof(T) == 1)
    ReadTyped<T, false>(view, first, count, values);
  else
    ReadTyped<T, true>(view, first, count, values);
}

}  // namespace

void ReadPhysicalValues(const SampleView& view, int row, int firstColumn, int count, double* values) {
  assert(row >= 0 && row < view.height && firstColumn >= 0 && count >= 0 && firstColumn + count <= view.width);
  // Strides are in bytes, so the offset is added to a byte pointer before the sample type is
  // known.
  const std::byte* first = view.data + row * view.rowStride + firstColumn * view.columnStride;
  switch (view.type) {
    case SampleType::U8: return ReadInOrder<std::uint8_t>(view, first, count, values);
    case SampleType::I16: return ReadInOrder<std::int16_t>(view, first, count, values);
    case SampleType::U16: return ReadInOrder<std::uint16_t>(view, first, count, values);
    case SampleType::I32: return ReadInOrder<std::int32_t>(view, first, count, values);
    case SampleType::F32: return ReadInOrder<float>(view, first, count, values);
    case SampleType::F64: return ReadInOrder<double>(view, first, count, values);
  }
}

}  // namespace measure
