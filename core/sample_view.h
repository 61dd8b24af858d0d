#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

// The samples of one image plane as a file or an array holds them, seen without a copy: the
// readers of image files deliver them so, a Python array is seen so, and the counting core
// selects pixels by their physical values from them.

// How one stored sample is held.
enum class SampleType : std::uint8_t { U8, I16, U16, I32, F32, F64 };

inline constexpr int SampleBytes(SampleType type) {
  switch (type) {
    case SampleType::U8: return 1;
    case SampleType::I16:
    case SampleType::U16: return 2;
    case SampleType::I32:
    case SampleType::F32: return 4;
    case SampleType::F64: return 8;
  }
  return 1;
}

inline constexpr bool IsRealSample(SampleType type) { return type == SampleType::F32 || type == SampleType::F64; }

// Pixel (column, row), both 0-based with row 0 at the top, is stored at
// data + row * rowStride + column * columnStride (strides in bytes, either may be negative), in
// big-endian byte order when `bigEndian`, else in the machine's own. Its physical value is
// zero + scale * stored. A pixel is undefined when its stored value is NaN (real samples) or
// equals `blank` (integer samples, when a blank value is given); every other pixel is defined.
struct SampleView {
  const std::byte* data = nullptr;
  SampleType type = SampleType::U8;
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowStride = 0;
  std::ptrdiff_t columnStride = 0;
  bool bigEndian = false;
  double scale = 1;
  double zero = 0;
  std::optional<std::int64_t> blank;
};

// The view's blank value as a stored sample of type T, when T is an integer type that can hold
// it: the one test of a blank pixel (a BLANK beyond the type's range marks no pixel).
template <typename T>
std::optional<T> BlankSampleOf(const SampleView& view) {
  if constexpr (std::is_integral_v<T>) {
    if (view.blank && std::cmp_greater_equal(*view.blank, std::numeric_limits<T>::lowest()) &&
        std::cmp_less_equal(*view.blank, std::numeric_limits<T>::max()))
      return static_cast<T>(*view.blank);
  }
  return std::nullopt;
}

inline constexpr bool kMachineIsBigEndian = std::endian::native == std::endian::big;

// A sample stored in the other byte order than the machine's, turned round.
template <typename T>
T ByteSwapped(T stored) {
  if constexpr (sizeof(T) == 1) {
    return stored;
  } else {
    using Bits = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
    Bits bits;
    std::memcpy(&bits, &stored, sizeof bits);
    if constexpr (sizeof(T) == 2) bits = __builtin_bswap16(bits);
    if constexpr (sizeof(T) == 4) bits = __builtin_bswap32(bits);
    if constexpr (sizeof(T) == 8) bits = __builtin_bswap64(bits);
    std::memcpy(&stored, &bits, sizeof bits);
    return stored;
  }
}
