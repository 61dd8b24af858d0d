#include "measure/value_mask.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "measure/bit_rows.h"
#include "measure/sample_values.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace measure {

namespace {

// The word of 64 hits (each 0 or 1), bit b from hits[b]. SSE2, which every x86-64 processor
// has, gathers 16 of them an instruction: each hit moved to its byte's top bit, the top bits
// taken at once.
inline std::uint64_t PackHits(const std::uint8_t* hits) {
#if defined(__x86_64__) && defined(__GNUC__)
  std::uint64_t word = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hits + 16 * part));
    word |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 7)))) << (16 * part);
  }
  return word;
#else
  std::uint64_t word = 0;
  for (int bit = 0; bit < kValuesPerWord; ++bit) word |= static_cast<std::uint64_t>(hits[bit]) << bit;
  return word;
#endif
}

// The mask words of `words` whole words of samples of type T from `at` on, one sample after
// another (in the other byte order with `swap`), bit b of a word set where selected(sample b)
// is 1: a fixed-length loop a word, which the compiler vectorises, for AVX2 too where the
// processor has it.
template <typename T, typename Selected>
[[gnu::always_inline]] inline void SelectWordsBody(const std::byte* at, int words, bool swap, const Selected& selected,
                                                   std::uint64_t* out) {
  T word64[kValuesPerWord];
  std::uint8_t hits[kValuesPerWord];
  for (int w = 0; w < words; ++w, at += kValuesPerWord * sizeof(T)) {
    std::memcpy(word64, at, sizeof word64);
    if (swap)
      for (int bit = 0; bit < kValuesPerWord; ++bit) word64[bit] = ByteSwapped(word64[bit]);
    for (int bit = 0; bit < kValuesPerWord; ++bit) hits[bit] = selected(word64[bit]);
    out[w] = PackHits(hits);
  }
}


#if defined(__x86_64__) && defined(__GNUC__)
template <typename T, typename Selected>
__attribute__((target("avx2"))) void SelectWordsAvx2(const std::byte* at, int words, bool swap, const Selected& selected,
                                                     std::uint64_t* out) {
  SelectWordsBody<T>(at, words, swap, selected, out);
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// The mask of the samples of type T for which selected(sample) is 1 (0 else).
template <typename T, typename Selected>
WindowMask MaskOfSelected(const SampleView& samples, const Selected& selected) {
  const bool swap = samples.bigEndian != kMachineIsBigEndian;
  const int wordsPerRow = WindowMask::WordsPerRowFor(samples.width);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(samples.height));
  const bool packed = samples.columnStride == static_cast<std::ptrdiff_t>(sizeof(T));
  for (int row = 0; row < samples.height; ++row) {
    const std::byte* at = samples.data + row * samples.rowStride;
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    int column = 0;
    if (packed) {
      // Whole words of samples one after another.
      const int whole = samples.width / kValuesPerWord;
#if defined(__x86_64__) && defined(__GNUC__)
      // Integer samples run no faster in AVX2's wider registers (measured): only reals take them.
      if (std::is_floating_point_v<T> && kHasAvx2) SelectWordsAvx2<T>(at, whole, swap, selected, out);
      else SelectWordsBody<T>(at, whole, swap, selected, out);
#else
      SelectWordsBody<T>(at, whole, swap, selected, out);
#endif
      column = whole * kValuesPerWord;
      at += static_cast<std::ptrdiff_t>(column) * samples.columnStride;
    }
    for (; column < samples.width; ++column, at += samples.columnStride) {
      T stored;
      std::memcpy(&stored, at, sizeof stored);
      if (swap) stored = ByteSwapped(stored);
      if (selected(stored) != 0) out[column / kValuesPerWord] |= std::uint64_t{1} << (column % kValuesPerWord);
    }
  }
  return WindowMask::FromRowWords(samples.width, samples.height, std::move(words));
}

// Stored integer values first..last, both included.
struct StoredRun {
  std::int64_t first = 0, last = 0;
};

// The bits of `count` (at most 64) values, bit b set where selects(values[b]) holds. A whole
// word has a fixed length, which lets the compiler unroll and vectorise it.
template <typename Selects>
std::uint64_t PackSelected(const double* values, int count, const Selects& selects) {
  std::uint64_t word = 0;
  if (count == kValuesPerWord) {
    for (int b = 0; b < kValuesPerWord; ++b) word |= static_cast<std::uint64_t>(selects(values[b])) << b;
    return word;
  }
  for (int b = 0; b < count; ++b) word |= static_cast<std::uint64_t>(selects(values[b])) << b;
  return word;
}

// The mask of the pixels whose physical value `selects` holds (false for NaN: undefined).
template <typename Selects>
WindowMask MaskWhere(const SampleView& samples, const Selects& selects) {
  const int wordsPerRow = WindowMask::WordsPerRowFor(samples.width);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(samples.height));
  double values[kValuesPerWord];
  for (int row = 0; row < samples.height; ++row) {
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    for (int w = 0; w < wordsPerRow; ++w) {
      // The last word of a row may be partly filled: a width of 150 gives counts of 64, 64 and 22,
      // and the bits past the 22nd stay 0.
      const int count = std::min(kValuesPerWord, samples.width - kValuesPerWord * w);
      ReadPhysicalValues(samples, row, kValuesPerWord * w, count, values);
      out[w] = PackSelected(values, count, selects);
    }
  }
  return WindowMask::FromRowWords(samples.width, samples.height, std::move(words));
}

// The stored integers whose physical value, zero + scale * stored in double precision, lies in
// low..high: a run of consecutive integers, since the value is monotonic in the stored one
// (rounding keeps the order), found by bisection over the type's range with that very
// expression, so that the selection is the comparison's to the bit. Empty when first > last.
template <typename T>
StoredRun StoredRunOf(const SampleView& samples, double low, double high) {
  const auto value = [&](std::int64_t stored) { return samples.zero + samples.scale * static_cast<double>(stored); };
  const std::int64_t lowest = std::numeric_limits<T>::lowest(), highest = std::numeric_limits<T>::max();
  // The first stored value at which `holds` becomes true, for a predicate false then true.
  const auto firstWhere = [&](auto holds) {
    std::int64_t from = lowest, to = highest + 1;  // holds(to) taken as true
    while (from < to) {
      const std::int64_t middle = from + (to - from) / 2;
      if (holds(middle)) to = middle;
      else from = middle + 1;
    }
    return from;
  };
  if (samples.scale >= 0) {
    // Non-decreasing (constant for a scale of 0): above low from some point, above high after.
    return {firstWhere([&](std::int64_t s) { return value(s) >= low; }), firstWhere([&](std::int64_t s) { return value(s) > high; }) - 1};
  }
  return {firstWhere([&](std::int64_t s) { return value(s) <= high; }), firstWhere([&](std::int64_t s) { return value(s) < low; }) - 1};
}

// The mask of the integer samples of type T in one or two runs of stored values, the blank
// value left out: the window compared on the stored samples themselves, in their byte order.
// Each run is tested as one unsigned comparison of the sample's offset from the run's start, in
// the type's own width (a signed sample's sign bit turned, which keeps the order), so that a
// word of samples makes one vector loop.
template <typename T>
WindowMask MaskOfRuns(const SampleView& samples, StoredRun first, StoredRun second) {
  using U = std::make_unsigned_t<T>;
  constexpr U kSignBit = std::is_signed_v<T> ? static_cast<U>(U{1} << (8 * sizeof(T) - 1)) : U{0};
  struct Run {
    U start = 0, span = 0;
    bool any = false;
  };
  const auto runOf = [](StoredRun run) {
    if (run.first > run.last) return Run{};
    return Run{static_cast<U>(static_cast<U>(static_cast<T>(run.first)) ^ kSignBit),
               static_cast<U>(run.last - run.first), true};
  };
  const Run a = runOf(first), b = runOf(second);
  const std::optional<T> blank = BlankSampleOf<T>(samples);
  // Held in locals of the sample's width, so that the loops below keep them in vector registers.
  const U aStart = a.start, aSpan = a.span, bStart = b.start, bSpan = b.span;
  const U aAny = a.any ? U(~U{0}) : U{0}, bAny = b.any ? U(~U{0}) : U{0};
  const U blankKey = blank ? static_cast<U>(static_cast<U>(*blank) ^ kSignBit) : U{0};
  const U blankAny = blank ? U(~U{0}) : U{0};
  // One run and no blank value, the common window: one comparison a sample.
  if (!b.any && !blank) {
    if (!a.any)
      return WindowMask::FromRowWords(samples.width, samples.height,
                                      std::vector<std::uint64_t>(static_cast<std::size_t>(WindowMask::WordsPerRowFor(samples.width)) *
                                                                 static_cast<std::size_t>(samples.height)));
    return MaskOfSelected<T>(samples, [=](T stored) -> std::uint8_t {
      const U key = static_cast<U>(static_cast<U>(stored) ^ kSignBit);
      return static_cast<std::uint8_t>(static_cast<U>(key - aStart) <= aSpan);
    });
  }
  const auto selected = [=](T stored) -> std::uint8_t {
    const U key = static_cast<U>(static_cast<U>(stored) ^ kSignBit);
    const U inA = static_cast<U>(static_cast<U>(key - aStart) <= aSpan ? ~U{0} : U{0}) & aAny;
    const U inB = static_cast<U>(static_cast<U>(key - bStart) <= bSpan ? ~U{0} : U{0}) & bAny;
    const U isBlank = static_cast<U>(key == blankKey ? ~U{0} : U{0}) & blankAny;
    return static_cast<std::uint8_t>(static_cast<U>((inA | inB) & static_cast<U>(~isBlank)) & 1);
  };
  return MaskOfSelected<T>(samples, selected);
}


// The mask of integer samples by their stored values, the window turned once into runs of them.
template <typename T>
WindowMask IntegerValueMask(const SampleView& samples, double low, double high, bool absolute) {
  constexpr StoredRun kNone{1, 0};
  if (!absolute) return MaskOfRuns<T>(samples, StoredRunOf<T>(samples, low, high), kNone);
  // |v| in low..high: v in -high..high when low is at most 0, else v in low..high or -high..-low.
  if (!(low > 0)) return MaskOfRuns<T>(samples, StoredRunOf<T>(samples, -high, high), kNone);
  return MaskOfRuns<T>(samples, StoredRunOf<T>(samples, low, high), StoredRunOf<T>(samples, -high, -low));
}

// The bounds low..high (doubles) as bounds of type T that select the same samples: the smallest
// T at or above low and the largest at or below high (a bound beyond every finite T becomes an
// infinity, which only an infinite sample reaches).
template <typename T>
std::pair<T, T> StoredBounds(double low, double high) {
  T first = static_cast<T>(low), last = static_cast<T>(high);
  if (static_cast<double>(first) < low) first = std::nextafter(first, std::numeric_limits<T>::infinity());
  if (static_cast<double>(last) > high) last = std::nextafter(last, -std::numeric_limits<T>::infinity());
  return {first, last};
}

// The mask of real samples of type T whose value (its absolute value with Absolute) lies in
// low..high, compared on the stored samples themselves: under a scale of 1 and a zero of 0 the
// physical value, 0 + 1 * stored in double precision, is the stored value exactly, and the
// bounds turned into T's once (StoredBounds) compare as the doubles do. NaN fails both
// comparisons; no branch, so that a word of samples makes one vector loop.
template <typename T, bool Absolute>
WindowMask RealValueMask(const SampleView& samples, double low, double high) {
  const std::pair<T, T> bounds = StoredBounds<T>(low, high);
  const T first = bounds.first, last = bounds.second;
  return MaskOfSelected<T>(samples, [first, last](T stored) -> std::uint8_t {
    const T v = Absolute ? std::fabs(stored) : stored;
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(v >= first) & static_cast<std::uint8_t>(v <= last));
  });
}

template <typename T>
WindowMask RealValueMask(const SampleView& samples, double low, double high, bool absolute) {
  return absolute ? RealValueMask<T, true>(samples, low, high) : RealValueMask<T, false>(samples, low, high);
}

}  // namespace

WindowMask ValueMask(const SampleView& samples, const ValueWindow& window) {
  // Open sides as infinities: every comparison then is a plain one, and NaN fails both.
  const double low = window.low.value_or(-std::numeric_limits<double>::infinity());
  const double high = window.high.value_or(std::numeric_limits<double>::infinity());
  // Integer samples are compared as stored, but for scaling so large that values overflow.
  const bool finiteScaling = std::isfinite(samples.scale) && std::isfinite(samples.zero);
  switch (finiteScaling ? samples.type : SampleType::F64) {
    case SampleType::U8: return IntegerValueMask<std::uint8_t>(samples, low, high, window.absolute);
    case SampleType::I16: return IntegerValueMask<std::int16_t>(samples, low, high, window.absolute);
    case SampleType::U16: return IntegerValueMask<std::uint16_t>(samples, low, high, window.absolute);
    case SampleType::I32: return IntegerValueMask<std::int32_t>(samples, low, high, window.absolute);
    case SampleType::F32:
      if (samples.scale == 1 && samples.zero == 0) return RealValueMask<float>(samples, low, high, window.absolute);
      break;
    case SampleType::F64:
      if (samples.scale == 1 && samples.zero == 0) return RealValueMask<double>(samples, low, high, window.absolute);
      break;
  }
  if (window.absolute) return MaskWhere(samples, [low, high](double v) { return std::fabs(v) >= low && std::fabs(v) <= high; });
  return MaskWhere(samples, [low, high](double v) { return v >= low && v <= high; });
}

WindowMask StoredRunMask(const SampleView& samples, std::int64_t first, std::int64_t last) {
  constexpr StoredRun kNone{1, 0};
  switch (samples.type) {
    case SampleType::U8: return MaskOfRuns<std::uint8_t>(samples, {first, last}, kNone);
    case SampleType::I16: return MaskOfRuns<std::int16_t>(samples, {first, last}, kNone);
    case SampleType::U16: return MaskOfRuns<std::uint16_t>(samples, {first, last}, kNone);
    case SampleType::I32: return MaskOfRuns<std::int32_t>(samples, {first, last}, kNone);
    case SampleType::F32:
    case SampleType::F64: break;
  }
  assert(!"stored runs are of integer samples");
  return WindowMask::FromRowWords(samples.width, samples.height,
                                  std::vector<std::uint64_t>(static_cast<std::size_t>(WindowMask::WordsPerRowFor(samples.width)) *
                                                             static_cast<std::size_t>(samples.height)));
}

// A value is defined exactly when it is not NaN, which is when it lies in -inf..inf: the window
// of both sides open, with its comparison on the stored samples.
WindowMask DefinedMask(const SampleView& samples) { return ValueMask(samples, ValueWindow{}); }

WindowMask Intersection(const WindowMask& a, const WindowMask& b) {
  // The loops take their bounds from `a` alone, so `b` must have the same size.
  assert(a.width() == b.width() && a.height() == b.height());
  const int wordsPerRow = a.WordsPerRow();
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(a.height()));
  for (int row = 0; row < a.height(); ++row) {
    const std::uint64_t *ra = a.Row(row), *rb = b.Row(row);
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    for (int w = 0; w < wordsPerRow; ++w) out[w] = ra[w] & rb[w];
  }
  return WindowMask::FromRowWords(a.width(), a.height(), std::move(words));
}

std::int64_t CountUndefined(const WindowMask& defined, const Region& region) {
  // Regions count columns and rows from 1 with both ends included; clipped to the image, columns
  // x1..x2 are bits x1 - 1 up to, not including, x2.
  const int x1 = std::max(region.x1, 1), x2 = std::min(region.x2, defined.width());
  const int y1 = std::max(region.y1, 1), y2 = std::min(region.y2, defined.height());
  if (x1 > x2 || y1 > y2) return 0;
  std::vector<std::uint64_t> part(static_cast<std::size_t>(defined.WordsPerRow()));
  std::int64_t definedPixels = 0;
  for (int row = y1 - 1; row < y2; ++row) {
    // The row is cut to the region in a copy, since the mask itself must stay whole.
    std::copy_n(defined.Row(row), part.size(), part.begin());
    bits::KeepSpan(part, x1 - 1, x2);
    definedPixels += bits::PopCount(part);
  }
  // Columns 3..10 of rows 2..4 are 8 * 3 = 24 pixels; with 20 of them defined, 4 are returned.
  return static_cast<std::int64_t>(x2 - x1 + 1) * (y2 - y1 + 1) - definedPixels;
}

}  // namespace measure
