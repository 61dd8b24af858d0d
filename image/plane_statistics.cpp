/*
 * Computes the physical range, the count of undefined pixels and two interpolated percentiles of a
 * sample plane. Both public questions turn the plane's run-time type into a template type, then
 * walk the rows piece by piece. The range is folded over stored values and scaled once at the end.
 * Percentiles of narrow unscaled integers are read from a histogram, while other planes have their
 * usable values gathered into one array and partly sorted. Nothing is kept between calls.
 */
#include "image/plane_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "image/real_extremes.h"
#include "image/sample_row_pieces.h"

namespace {

double Physical(const SampleView& plane, double stored) {
  return plane.scale == 1 && plane.zero == 0 ? stored : stored * plane.scale + plane.zero;
}

// Calls visit(samples, count) for every piece of every row of the plane, top row first.
template <typename T, typename Visit>
void ForEachSamplePiece(const SampleView& plane, Visit&& visit) {
  for (int row = 0; row < plane.height; ++row)
    sample_rows::ForEachPiece<T>(plane, row, [&](const T* samples, std::size_t count, int) { visit(samples, count); });
}

// The physical range of the stored values from..to (from <= to), whatever the sign of the scale.
PlaneStatistics RangeOf(const SampleView& plane, double from, double to, std::int64_t undefined) {
  // A negative scale swaps the ends: with scale -2 and zero 10, stored 1..4 gives 8 and 2,
  // returned as low 2 and high 8.
  const double a = Physical(plane, from), b = Physical(plane, to);
  return {std::min(a, b), std::max(a, b), undefined, true};
}

// The smallest and largest sample of a piece and its blank samples, folded into the running
// ones; the pointer and the count are the function's own, so that the loop is vectorised.
template <typename T>
void FoldIntegers(const T* samples, std::size_t count, const std::optional<T>& blank, T& low, T& high, std::int64_t& undefined) {
  T pieceLow = low, pieceHigh = high;
  if (blank) {
    const T b = *blank;
    std::int64_t blanks = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const T v = samples[i];
      const bool isBlank = v == b;
      blanks += isBlank;
      // A blank is replaced by the value that cannot win, the type's largest for the minimum and
      // its lowest for the maximum, so the loop needs no branch. With blank 0, the bytes 0, 5, 9
      // fold to 5..9 and one blank.
      pieceLow = std::min(pieceLow, isBlank ? std::numeric_limits<T>::max() : v);
      pieceHigh = std::max(pieceHigh, isBlank ? std::numeric_limits<T>::lowest() : v);
    }
    undefined += blanks;
  } else {
    for (std::size_t i = 0; i < count; ++i) pieceLow = std::min(pieceLow, samples[i]), pieceHigh = std::max(pieceHigh, samples[i]);
  }
  low = pieceLow, high = pieceHigh;
}

template <typename T>
PlaneStatistics IntegerStatistics(const SampleView& plane) {
  T low = std::numeric_limits<T>::max(), high = std::numeric_limits<T>::lowest();
  std::int64_t undefined = 0;
  const std::optional<T> blank = BlankSampleOf<T>(plane);
  ForEachSamplePiece<T>(plane, [&](const T* samples, std::size_t count) { FoldIntegers(samples, count, blank, low, high, undefined); });
  const std::int64_t count = static_cast<std::int64_t>(plane.width) * plane.height;
  // With only blanks, or no pixels, low and high still hold their reversed starting values and
  // must not be scaled; anyFinite stays false.
  if (undefined == count) return {0, 0, undefined};
  return RangeOf(plane, static_cast<double>(low), static_cast<double>(high), undefined);
}

template <typename T>
PlaneStatistics RealStatistics(const SampleView& plane) {
  T low = std::numeric_limits<T>::infinity(), high = -std::numeric_limits<T>::infinity();
  std::int64_t nans = 0;
  ForEachSamplePiece<T>(plane, [&](const T* samples, std::size_t count) {
    const RealExtremes<T> piece = FiniteExtremes(samples, count);
    low = std::min(low, piece.low), high = std::max(high, piece.high), nans += piece.nans;
  });
  // The limits start reversed and only a finite sample moves them, so low > high means there was
  // none. Infinities are left out of the range but are not counted as undefined.
  if (low > high) return {0, 0, nans};
  return RangeOf(plane, static_cast<double>(low), static_cast<double>(high), nans);
}

// The value at `rank` of the sorted values, linear between its two neighbours, from a
// function that answers the k-th smallest value and the smallest value above it.
template <typename KthAndNext>
double AtRank(std::size_t count, double p, KthAndNext&& kthAndNext) {
  // Must come first: count - 1 would wrap round for 0, and the function asked for the values needs
  // at least one.
  if (count == 0) return 0;
  // For p = 25 and four values the rank is 0.75: between 10 and 20 at ranks 0 and 1 the answer is
  // 17.5. p must lie in 0..100 for the rank to stay within the values.
  const double rank = p / 100.0 * static_cast<double>(count - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const auto [lower, upper] = kthAndNext(below);
  return lower + (upper - lower) * (rank - static_cast<double>(below));
}

// Percentiles of 8- and 16-bit integers at their own values, from a histogram.
template <typename T>
std::pair<double, double> HistogramPercentiles(const SampleView& plane, double p1, double p2) {
  using Index = std::make_unsigned_t<T>;
  std::vector<std::uint32_t> counts(std::size_t{1} << (8 * sizeof(T)));
  ForEachSamplePiece<T>(plane, [&](const T* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ++counts[static_cast<Index>(samples[i])];
  });
  std::size_t defined = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
  if (const std::optional<T> blank = BlankSampleOf<T>(plane)) {
    // The blanks leave both the total and the histogram, so that ranks count defined pixels only.
    defined -= counts[static_cast<Index>(*blank)];
    counts[static_cast<Index>(*blank)] = 0;
  }
  // The stored values in ascending order: for a signed type the negative half comes first.
  const auto valueAt = [&](std::size_t position) {
    // For 16-bit signed samples position 0 maps to index 32768, the value -32768, and position
    // 32768 maps to index 0, the value 0.
    const std::size_t half = std::is_signed_v<T> ? counts.size() / 2 : 0;
    return static_cast<T>(static_cast<Index>((position + half) % counts.size()));
  };
  // Walks up the values until the running count passes k, which must be below `defined`. With 5
  // stored twice and 9 once, k = 0 gives (5, 5) and k = 1 gives (5, 9).
  const auto kthAndNext = [&](std::size_t k) {
    std::size_t seen = 0, position = 0;
    for (; position < counts.size(); ++position) {
      const std::uint32_t here = counts[static_cast<Index>(valueAt(position))];
      if (seen + here > k) break;
      seen += here;
    }
    const T kth = valueAt(position);
    // The largest value has no successor; without this return the search below would wrap round to
    // the smallest value.
    if (k + 1 >= defined) return std::pair<double, double>(kth, kth);
    if (seen + counts[static_cast<Index>(kth)] > k + 1) return std::pair<double, double>(kth, kth);
    ++position;
    while (counts[static_cast<Index>(valueAt(position))] == 0) ++position;
    return std::pair<double, double>(kth, valueAt(position));
  };
  return {AtRank(defined, p1, kthAndNext), AtRank(defined, p2, kthAndNext)};
}

// Percentiles of the finite defined values gathered into one array: the stored values when
// they are the physical ones, else the physical values.
template <typename T>
std::pair<double, double> GatheredPercentiles(const SampleView& plane, double p1, double p2) {
  const bool identity = plane.scale == 1 && plane.zero == 0;
  const std::optional<T> blank = BlankSampleOf<T>(plane);
  const std::size_t count = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
  const auto percentiles = [&]<typename V>(std::vector<V> values) {
    const auto kthAndNext = [&](std::size_t k) {
      // Afterwards no element behind k is smaller than values[k], so the least of them is the next
      // rank's value. The array is reordered but keeps its values, so the second percentile can
      // reuse it.
      std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
      const double lower = static_cast<double>(values[k]);
      // Nothing lies behind the last element, and the minimum of an empty range could not be
      // dereferenced.
      if (k + 1 >= values.size()) return std::pair<double, double>(lower, lower);
      return std::pair<double, double>(lower, static_cast<double>(*std::min_element(values.begin() + static_cast<std::ptrdiff_t>(k) + 1, values.end())));
    };
    const std::size_t n = values.size();
    const double first = AtRank(n, p1, kthAndNext);
    return std::pair<double, double>(first, AtRank(n, p2, kthAndNext));
  };
  const auto keep = [&](T v) {
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
    else return !blank || v != *blank;
  };
  if (identity) {
    // Keeping the stored type lets 64-bit integers be ordered exactly, before any conversion to
    // double.
    std::vector<T> values;
    values.reserve(count);
    ForEachSamplePiece<T>(plane, [&](const T* samples, std::size_t pieceCount) {
      for (std::size_t i = 0; i < pieceCount; ++i)
        if (keep(samples[i])) values.push_back(samples[i]);
    });
    return percentiles(std::move(values));
  }
  std::vector<double> values;
  values.reserve(count);
  ForEachSamplePiece<T>(plane, [&](const T* samples, std::size_t pieceCount) {
    for (std::size_t i = 0; i < pieceCount; ++i)
      if (keep(samples[i])) {
        // Scaling comes before ordering because a negative scale reverses the ranks.
        const double v = Physical(plane, static_cast<double>(samples[i]));
        // A finite sample can still overflow when scaled, and an infinity would spoil the
        // interpolation.
        if (std::isfinite(v)) values.push_back(v);
      }
  });
  return percentiles(std::move(values));
}

}  // namespace

PlaneStatistics Combined(const PlaneStatistics& a, const PlaneStatistics& b) {
  // The 0, 0 of a part without finite values is a placeholder and must not enter the minimum: such
  // a part with 10 undefined pixels, joined to 5..9 with 2, gives 5..9 with 12.
  PlaneStatistics sum = !a.anyFinite ? b : !b.anyFinite ? a : PlaneStatistics{std::min(a.low, b.low), std::max(a.high, b.high), 0, true};
  sum.undefined = a.undefined + b.undefined;
  return sum;
}

PlaneStatistics StatisticsOf(const SampleView& plane) {
  return WithSampleType(plane.type, [&]<typename T>(T*) {
    if constexpr (std::is_floating_point_v<T>) return RealStatistics<T>(plane);
    else return IntegerStatistics<T>(plane);
  });
}

std::pair<double, double> DefinedPercentiles(const SampleView& plane, double p1, double p2) {
  return WithSampleType(plane.type, [&]<typename T>(T*) {
    // Decided at compile time, so the histogram, one counter per possible value, exists only for
    // types with at most 65536 of them.
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
      if (plane.scale == 1 && plane.zero == 0) return HistogramPercentiles<T>(plane, p1, p2);
    }
    return GatheredPercentiles<T>(plane, p1, p2);
  });
}
