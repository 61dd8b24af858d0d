// A --values window on integer samples is compared on the stored samples, the window turned once
// into runs of stored values: for every 8- and 16-bit sample, under random scaling (negative
// scales too), windows and blank values, in both byte orders, the selection is the comparison of
// the physical value zero + scale * stored in double precision; real samples likewise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "measure/value_mask.h"

namespace {

// Every value of the type once, 256 samples a row, and the view of them.
template <typename T>
struct EverySample {
  std::vector<T> stored;
  SampleView view;

  explicit EverySample(bool bigEndian) {
    for (std::int64_t s = std::numeric_limits<T>::lowest(); s <= std::numeric_limits<T>::max(); ++s) {
      T value = static_cast<T>(s);
      if (bigEndian != kMachineIsBigEndian) value = ByteSwapped(value);
      stored.push_back(value);
    }
    const int width = 256, height = static_cast<int>(stored.size() / 256);
    view = {reinterpret_cast<const std::byte*>(stored.data()), SampleTypeOf<T>(), width, height,
            static_cast<std::ptrdiff_t>(width * sizeof(T)), sizeof(T), bigEndian, 1, 0, std::nullopt};
  }

  template <typename U>
  static SampleType SampleTypeOf() {
    if constexpr (std::is_same_v<U, std::uint8_t>) return SampleType::U8;
    if constexpr (std::is_same_v<U, std::int16_t>) return SampleType::I16;
    return SampleType::U16;
  }
};

template <typename T>
void ExpectSelectionsOfTheDoubleComparison(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const bool bigEndian : {false, true}) {
    EverySample<T> all(bigEndian);
    for (int trial = 0; trial < 150; ++trial) {
      SCOPED_TRACE(trial);
      SampleView view = all.view;
      // Scales of every size and sign, BZERO among the usual ones or anything.
      const double magnitude = std::pow(10.0, -6 + 12 * unit(random));
      view.scale = (unit(random) < 0.3 ? -1 : 1) * (unit(random) < 0.2 ? 1 : magnitude) * (unit(random) < 0.1 ? 0 : 1);
      const double zeros[] = {0, 32768, -128, 1000 * (unit(random) - 0.5), 1e6 * unit(random)};
      view.zero = zeros[random() % 5];
      if (unit(random) < 0.3) view.blank = static_cast<std::int64_t>(std::numeric_limits<T>::lowest()) + static_cast<std::int64_t>(random() % 70000);
      // Bounds near the values the samples take, or open.
      const double spread = std::fabs(view.scale) * 70000 + 1;
      const auto bound = [&]() -> std::optional<double> {
        if (unit(random) < 0.15) return std::nullopt;
        const double b = view.zero + (unit(random) - 0.5) * spread;
        return unit(random) < 0.5 ? std::round(b) : b;
      };
      measure::ValueWindow window{bound(), bound(), unit(random) < 0.3};
      if (window.low && window.high && *window.low > *window.high) std::swap(window.low, window.high);
      const double low = window.low.value_or(-std::numeric_limits<double>::infinity());
      const double high = window.high.value_or(std::numeric_limits<double>::infinity());
      const measure::WindowMask mask = measure::ValueMask(view, window);
      std::size_t index = 0, mismatches = 0;
      for (std::int64_t s = std::numeric_limits<T>::lowest(); s <= std::numeric_limits<T>::max(); ++s, ++index) {
        const double value = view.zero + view.scale * static_cast<double>(s);
        const double seen = window.absolute ? std::fabs(value) : value;
        const bool expected = !(view.blank && *view.blank == s) && seen >= low && seen <= high;
        if (mask.InWindow(static_cast<int>(index % 256), static_cast<int>(index / 256)) != expected) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0u) << "scale " << view.scale << " zero " << view.zero << " window " << low << ".." << high
                                << (window.absolute ? " abs" : "");
    }
  }
}

TEST(ValueMaskStoredRunsTest, EverySixteenBitSampleIsSelectedAsItsPhysicalValueIs) {
  ExpectSelectionsOfTheDoubleComparison<std::int16_t>(1);
  ExpectSelectionsOfTheDoubleComparison<std::uint16_t>(2);
}

TEST(ValueMaskStoredRunsTest, EveryEightBitSampleIsSelectedAsItsPhysicalValueIs) {
  ExpectSelectionsOfTheDoubleComparison<std::uint8_t>(3);
}

}  // namespace

namespace {

// Real samples under no scaling are compared as stored: floats and doubles of every kind (NaN,
// infinities, signed zeros, subnormals, the extremes, and values next to the window's bounds), in
// both byte orders and in rows that end in part of a mask word, are selected as the comparison
// of their value in double precision selects them.
template <typename T>
void ExpectRealSelectionsOfTheDoubleComparison(SampleType type, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr int kWidth = 100, kHeight = 40;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const auto bound = [&]() -> std::optional<double> {
      if (unit(random) < 0.15) return std::nullopt;
      const double b = (unit(random) - 0.5) * std::pow(10.0, -40 + 80 * unit(random));
      // Bounds on a sample value itself, or between two of them.
      return unit(random) < 0.5 ? static_cast<double>(static_cast<T>(b)) : b;
    };
    measure::ValueWindow window{bound(), bound(), unit(random) < 0.3};
    if (window.low && window.high && *window.low > *window.high) std::swap(window.low, window.high);
    const double low = window.low.value_or(-std::numeric_limits<double>::infinity());
    const double high = window.high.value_or(std::numeric_limits<double>::infinity());
    const T special[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                         -std::numeric_limits<T>::infinity(), T(0), -T(0), std::numeric_limits<T>::denorm_min(),
                         std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), std::numeric_limits<T>::min()};
    std::vector<T> values(kWidth * kHeight);
    for (T& v : values) {
      const double pick = unit(random);
      if (pick < 0.1) v = special[random() % std::size(special)];
      else if (pick < 0.4 && std::isfinite(low)) v = std::nextafter(static_cast<T>(low), unit(random) < 0.5 ? -INFINITY : INFINITY);
      else if (pick < 0.6 && std::isfinite(high)) v = std::nextafter(static_cast<T>(high), unit(random) < 0.5 ? -INFINITY : INFINITY);
      else v = static_cast<T>((unit(random) - 0.5) * std::pow(10.0, -40 + 80 * unit(random)));
    }
    for (const bool bigEndian : {false, true}) {
      std::vector<T> stored = values;
      if (bigEndian != kMachineIsBigEndian)
        for (T& v : stored) v = ByteSwapped(v);
      const SampleView view{reinterpret_cast<const std::byte*>(stored.data()), type, kWidth, kHeight,
                            static_cast<std::ptrdiff_t>(kWidth * sizeof(T)), sizeof(T), bigEndian, 1, 0, std::nullopt};
      const measure::WindowMask mask = measure::ValueMask(view, window);
      int mismatches = 0;
      for (int i = 0; i < kWidth * kHeight; ++i) {
        const double value = static_cast<double>(values[i]);
        const double seen = window.absolute ? std::fabs(value) : value;
        if (mask.InWindow(i % kWidth, i / kWidth) != (seen >= low && seen <= high)) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0) << "window " << low << ".." << high << (window.absolute ? " abs" : "") << (bigEndian ? " big-endian" : "");
    }
  }
}

TEST(ValueMaskStoredRunsTest, EveryKindOfRealSampleIsSelectedAsItsValueIs) {
  ExpectRealSelectionsOfTheDoubleComparison<float>(SampleType::F32, 4);
  ExpectRealSelectionsOfTheDoubleComparison<double>(SampleType::F64, 5);
}

}  // namespace
