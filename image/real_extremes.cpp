#include "image/real_extremes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// 16-byte vectors, the width every x86-64 processor has (SSE2), written with the compilers'
// vector extensions so that they build anywhere; a comparison gives a vector of whole-lane
// masks, -1 where it holds.
template <typename T>
struct Vectors;
template <>
struct Vectors<float> {
  typedef float Values __attribute__((vector_size(16)));
  typedef std::int32_t Masks __attribute__((vector_size(16)));
};
template <>
struct Vectors<double> {
  typedef double Values __attribute__((vector_size(16)));
  typedef std::int64_t Masks __attribute__((vector_size(16)));
};

// The running extremes of each lane. A value is finite when v - v is 0 (an infinity or a NaN
// gives NaN there); a NaN lane's mask is -1, so subtracting it counts the NaN.
template <typename T>
struct LaneExtremes {
  using Values = typename Vectors<T>::Values;
  using Masks = typename Vectors<T>::Masks;
  static constexpr std::size_t kLanes = sizeof(Values) / sizeof(T);

  Values low = Values{} + std::numeric_limits<T>::infinity();
  Values high = Values{} - std::numeric_limits<T>::infinity();
  Masks nans{};

  void Take(const T* at) {
    Values v;
    std::memcpy(&v, at, sizeof v);
    const Masks finite = (v - v) == 0;
    nans -= v != v;
    low = (finite & (v < low)) ? v : low;
    high = (finite & (v > high)) ? v : high;
  }

  // The NaN counted so far, the lanes' counters set back to 0.
  std::int64_t TakeNans() {
    std::int64_t total = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) total += nans[lane];
    nans = Masks{};
    return total;
  }

  void Into(RealExtremes<T>& extremes) const {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      extremes.low = std::min(extremes.low, low[lane]);
      extremes.high = std::max(extremes.high, high[lane]);
    }
  }
};

template <typename T>
RealExtremes<T> Extremes(const T* values, std::size_t count) {
  // Two sets of lanes, so that a comparison need not wait for the one before it; each lane's
  // NaN counter (32 bits for floats) is emptied before it could overflow.
  constexpr std::size_t kStep = 2 * LaneExtremes<T>::kLanes;
  constexpr std::size_t kStepsBetweenEmptying = std::size_t{1} << 24;
  LaneExtremes<T> even, odd;
  RealExtremes<T> extremes{std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(), 0};
  std::size_t i = 0;
  while (count - i >= kStep) {
    const std::size_t end = i + std::min(kStepsBetweenEmptying, (count - i) / kStep) * kStep;
    for (; i < end; i += kStep) {
      even.Take(values + i);
      odd.Take(values + i + LaneExtremes<T>::kLanes);
    }
    extremes.nans += even.TakeNans() + odd.TakeNans();
  }
  even.Into(extremes);
  odd.Into(extremes);
  for (; i < count; ++i) {
    const T v = values[i];
    extremes.nans += v != v;
    if (v - v == 0) extremes.low = std::min(extremes.low, v), extremes.high = std::max(extremes.high, v);
  }
  return extremes;
}

}  // namespace

RealExtremes<float> FiniteExtremes(const float* values, std::size_t count) { return Extremes(values, count); }

RealExtremes<double> FiniteExtremes(const double* values, std::size_t count) { return Extremes(values, count); }
