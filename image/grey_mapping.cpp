#include "image/grey_mapping.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "image/plane_statistics.h"
#include "image/sample_row_pieces.h"
#include "platform/huge_pages.h"

namespace {

// Resizes an empty vector of levels to `count`, its memory advised for huge pages before the
// levels are first written.
void ResizeInHugePages(std::vector<std::uint8_t>& levels, std::size_t count) {
  levels.reserve(count);
  AdviseHugePages(levels.data(), count);
  levels.resize(count);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string LevelsText(double low, double high, const std::string& why) {
  return "levels " + Number(low) + ".." + Number(high) + " (" + why + ")";
}

std::string UndefinedText(std::int64_t undefined) {
  return std::to_string(undefined) + (undefined == 1 ? " undefined pixel" : " undefined pixels") + " at level 0, the rest 1..255";
}

// The level of one defined value for LO..HI (HI != LO): bottom + (255 - bottom) (v - LO) / (HI - LO)
// rounded half away from zero and clamped to bottom..255, bottom being 0, or 1 when level 0 is
// kept for the undefined pixels. A NaN (a NaN sample, or inf - inf) gives the bottom. Written
// without branches, so that a loop over millions of samples runs at the speed of the
// arithmetic: within 0..255, adding one half and cutting the fraction off is rounding half away
// from zero.
inline std::uint8_t LevelOf(double v, double low, double high, double bottom) {
  double level = bottom + (255.0 - bottom) * (v - low) / (high - low);
  level = level >= bottom ? level : bottom;
  level = level <= 255.0 ? level : 255.0;
  return static_cast<std::uint8_t>(static_cast<int>(level + 0.5));
}

// The level of every value of a row of samples of type T that have no lookup table: 32-bit
// integers and reals. Inlined into each variant below, which the compiler vectorises for its
// own instruction set.
template <typename T>
[[gnu::always_inline]] inline void MapComputedRow(const T* samples, std::size_t count, const SampleView& plane, double low,
                                                  double high, bool reserveZero, std::uint8_t* levels) {
  const double bottom = reserveZero ? 1 : 0;
  if (high == low) {
    std::fill_n(levels, count, static_cast<std::uint8_t>(bottom));
  } else if (plane.scale == 1 && plane.zero == 0) {
    for (std::size_t i = 0; i < count; ++i) levels[i] = LevelOf(static_cast<double>(samples[i]), low, high, bottom);
  } else {
    const double scale = plane.scale, zero = plane.zero;
    for (std::size_t i = 0; i < count; ++i) levels[i] = LevelOf(static_cast<double>(samples[i]) * scale + zero, low, high, bottom);
  }
  if (!reserveZero) return;
  if constexpr (std::is_floating_point_v<T>) {
    for (std::size_t i = 0; i < count; ++i) levels[i] = samples[i] != samples[i] ? 0 : levels[i];
  } else if (const std::optional<T> blank = BlankSampleOf<T>(plane)) {
    for (std::size_t i = 0; i < count; ++i) levels[i] = samples[i] == *blank ? 0 : levels[i];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four doubles an instruction where the processor has AVX2 (two with the SSE2 of every x86-64);
// the same operations in the same order, so the same levels to the bit. No FMA: a fused
// multiply-add would round differently.
template <typename T>
__attribute__((target("avx2"))) void MapComputedAvx2(const T* samples, std::size_t count, const SampleView& plane, double low,
                                                     double high, bool reserveZero, std::uint8_t* levels) {
  MapComputedRow(samples, count, plane, low, high, reserveZero, levels);
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

template <typename T>
void MapComputed(const T* samples, std::size_t count, const SampleView& plane, double low, double high, bool reserveZero,
                 std::uint8_t* levels) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (kHasAvx2) return MapComputedAvx2(samples, count, plane, low, high, reserveZero, levels);
#endif
  MapComputedRow(samples, count, plane, low, high, reserveZero, levels);
}

// The lookup table of an 8- or 16-bit integer type: the level of each stored value, indexed by
// the value's bits as an unsigned number.
template <typename T>
std::vector<std::uint8_t> LevelTable(const SampleView& plane, double low, double high, bool reserveZero) {
  using Index = std::make_unsigned_t<T>;
  std::vector<std::uint8_t> table(std::size_t{1} << (8 * sizeof(T)));
  const double bottom = reserveZero ? 1 : 0;
  for (std::size_t index = 0; index < table.size(); ++index) {
    const auto stored = static_cast<T>(static_cast<Index>(index));
    const double value = plane.scale == 1 && plane.zero == 0 ? static_cast<double>(stored)
                                                              : static_cast<double>(stored) * plane.scale + plane.zero;
    table[index] = high == low ? static_cast<std::uint8_t>(bottom) : LevelOf(value, low, high, bottom);
  }
  if (const std::optional<T> blank = BlankSampleOf<T>(plane); reserveZero && blank) table[static_cast<Index>(*blank)] = 0;
  return table;
}

// The levels of a row of 8- or 16-bit integers from their table. The pointers and the count are
// the function's own, so that a store of a level (a byte, which may alias anything) does not make
// the compiler read them again for every sample.
template <typename T>
void MapThroughTable(const T* samples, std::size_t count, const std::uint8_t* table, std::uint8_t* levels) {
  using Index = std::make_unsigned_t<T>;
  for (std::size_t i = 0; i < count; ++i) levels[i] = table[static_cast<Index>(samples[i])];
}

template <typename T>
constexpr bool kHasTable = sizeof(T) <= 2 && std::is_integral_v<T>;

}  // namespace

std::string MappingProblem(const GreyMapping& mapping) {
  switch (mapping.kind) {
    case GreyMapping::Kind::MinMax: return {};
    case GreyMapping::Kind::Levels:
      if (!std::isfinite(mapping.low) || !std::isfinite(mapping.high)) return "the levels must be finite numbers";
      return {};
    case GreyMapping::Kind::Stretch:
      if (!(mapping.low >= 0 && mapping.high <= 100 && mapping.low <= mapping.high))
        return "the percentiles lie in 0..100, the first not above the second";
      return {};
  }
  return "unknown mapping";
}

PlaneLevels::PlaneLevels(const SampleView& samples, const GreyMapping& mapping)
    : PlaneLevels(samples, mapping, StatisticsOf(samples)) {}

PlaneLevels::PlaneLevels(const SampleView& samples, const GreyMapping& mapping, const PlaneStatistics& statistics)
    : samples_(samples) {
  const SampleView& plane = samples_;
  undefined_ = statistics.undefined;
  const bool reserveZero = undefined_ > 0;
  const bool eightBit = plane.type == SampleType::U8 && plane.scale == 1 && plane.zero == 0;
  switch (mapping.kind) {
    case GreyMapping::Kind::MinMax:
      if (eightBit && !reserveZero) {
        asTheyAre_ = true;
        text_ = "levels as they are";
        return;
      }
      low_ = statistics.low, high_ = statistics.high;
      text_ = LevelsText(low_, high_, "finite min/max");
      break;
    case GreyMapping::Kind::Levels:
      low_ = mapping.low, high_ = mapping.high;
      text_ = LevelsText(low_, high_, "as asked");
      break;
    case GreyMapping::Kind::Stretch: {
      const auto [low, high] = DefinedPercentiles(plane, mapping.low, mapping.high);
      low_ = low, high_ = high;
      text_ = LevelsText(low_, high_, "percentiles " + Number(mapping.low) + ".." + Number(mapping.high));
      break;
    }
  }
  if (reserveZero) text_ += ", " + UndefinedText(undefined_);
  WithSampleType(plane.type, [&]<typename T>(T*) {
    if constexpr (kHasTable<T>) table_ = LevelTable<T>(plane, low_, high_, reserveZero);
  });
}

void PlaneLevels::MapRowOf(const SampleView& rows, int row, std::uint8_t* levels) const {
  WithSampleType(rows.type, [&]<typename T>(T*) {
    sample_rows::ForEachPiece<T>(rows, row, [&](const T* samples, std::size_t count, int firstColumn) {
      std::uint8_t* out = levels + firstColumn;
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        if (asTheyAre_) {
          std::memcpy(out, samples, count);
          return;
        }
      }
      if constexpr (kHasTable<T>) {
        MapThroughTable(samples, count, table_.data(), out);
      } else {
        MapComputed(samples, count, rows, low_, high_, undefined_ > 0, out);
      }
    });
  });
}

std::optional<std::pair<std::int64_t, std::int64_t>> PlaneLevels::StoredRunOfLevels(int low, int high) const {
  return WithSampleType(samples_.type, [&]<typename T>(T*) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
    if constexpr (kHasTable<T>) {
      using Index = std::make_unsigned_t<T>;
      const std::optional<T> blank = BlankSampleOf<T>(samples_);
      const auto levelOf = [&](std::int64_t stored) -> int {
        return asTheyAre_ ? static_cast<int>(stored) : table_[static_cast<Index>(static_cast<T>(stored))];
      };
      std::int64_t first = 1, last = 0;
      for (std::int64_t s = std::numeric_limits<T>::lowest(); s <= std::numeric_limits<T>::max(); ++s) {
        if (blank && s == *blank) continue;
        const int level = levelOf(s);
        if (level < low || level > high) continue;
        if (first > last) first = s;
        last = s;
      }
      // The levels of the linear mapping are monotonic, so the values between are in the window
      // too; a mapping that broke this would be told pixel by pixel.
      for (std::int64_t s = first; s <= last; ++s)
        if (!(blank && s == *blank) && (levelOf(s) < low || levelOf(s) > high)) return std::nullopt;
      return std::pair{first, last};
    } else {
      return std::nullopt;
    }
  });
}

namespace {

// The real samples of type T in their order as unsigned keys (the sign bit turned for positive
// ones, every bit for negative ones), so that bisection walks from -inf to +inf.
template <typename T>
using RealKey = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <typename T>
T RealOfKey(RealKey<T> key) {
  constexpr RealKey<T> kSign = RealKey<T>{1} << (8 * sizeof(T) - 1);
  const RealKey<T> bits = (key & kSign) != 0 ? key ^ kSign : ~key;
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The first key from..to (to included, taken as true) at which `holds`, false then true, holds.
template <typename Key, typename Holds>
Key FirstKeyWhere(Key from, Key to, const Holds& holds) {
  while (from < to) {
    const Key middle = from + (to - from) / 2;
    if (holds(middle)) to = middle;
    else from = middle + 1;
  }
  return from;
}

}  // namespace

std::optional<std::pair<double, double>> PlaneLevels::RealIntervalOfLevels(int low, int high) const {
  if (!(high_ > low_) || samples_.scale != 1 || samples_.zero != 0) return std::nullopt;
  return WithSampleType(samples_.type, [&]<typename T>(T*) -> std::optional<std::pair<double, double>> {
    if constexpr (std::is_floating_point_v<T>) {
      using Key = RealKey<T>;
      const double bottom = undefined_ > 0 ? 1 : 0;
      const auto levelOf = [&](Key key) { return LevelOf(static_cast<double>(RealOfKey<T>(key)), low_, high_, bottom); };
      // The keys of -inf and +inf; the NaNs lie beyond them on both sides.
      const Key minusInfinity = static_cast<Key>(~std::bit_cast<Key>(-std::numeric_limits<T>::infinity()));
      const Key plusInfinity = static_cast<Key>(std::bit_cast<Key>(std::numeric_limits<T>::infinity()) | (Key{1} << (8 * sizeof(T) - 1)));
      const Key first = FirstKeyWhere(minusInfinity, plusInfinity + 1, [&](Key k) { return levelOf(k) >= low; });
      const Key afterLast = FirstKeyWhere(minusInfinity, plusInfinity + 1, [&](Key k) { return levelOf(k) > high; });
      if (first >= afterLast) return std::pair{1.0, 0.0};
      return std::pair{static_cast<double>(RealOfKey<T>(first)), static_cast<double>(RealOfKey<T>(afterLast - 1))};
    } else {
      return std::nullopt;
    }
  });
}

MappedGrey MapToGrey(const SamplePlane& plane, const GreyMapping& mapping) {
  const PlaneLevels levels(plane, mapping);
  MappedGrey mapped;
  mapped.grey.width = plane.width;
  mapped.grey.height = plane.height;
  ResizeInHugePages(mapped.grey.pixels, plane.SampleCount());
  for (int row = 0; row < plane.height; ++row)
    levels.MapRow(row, mapped.grey.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(plane.width));
  mapped.mapping = levels.Text();
  mapped.undefined = levels.Undefined();
  return mapped;
}
