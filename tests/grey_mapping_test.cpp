/*
 * Maps small hand-made sample planes to 8-bit grey and checks the levels, the count of undefined
 * pixels and the text describing the mapping. One rule runs through all the tests: the range
 * spreads over 0..255 while every pixel is defined, but over 1..255 once one is undefined, since
 * level 0 is then kept for undefined pixels alone. The first tests use values worked by hand, and
 * the last recomputes the rule for long random rows and compares sample by sample.
 */
#include "image/grey_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Builds a plane one row high. The sample type passed to Zeroed and the element type passed to As
// must agree, as the values are copied straight into the plane's storage.
SamplePlane Row(const std::vector<double>& values) {
  SamplePlane plane = SamplePlane::Zeroed(SampleType::F64, static_cast<int>(values.size()), 1, "64-bit float");
  std::copy(values.begin(), values.end(), plane.As<double>());
  return plane;
}

TEST(GreyMappingTest, LevelsAreRoundedHalfAwayFromZeroAndClamped) {
  // LO = 0, HI = 510: each level is v / 2.
  struct Case {
    int line;
    double value;
    int level;
  };
  const Case cases[] = {
      {__LINE__, 1, 1},           // 0.5
      {__LINE__, 0.999, 0},       // 0.4995
      {__LINE__, 255, 128},       // 127.5
      {__LINE__, 253, 127},       // 126.5
      {__LINE__, 508, 254},       // 254
      {__LINE__, 508.998, 254},   // 254.499
      {__LINE__, 509, 255},       // 254.5
      {__LINE__, 600, 255},       // above the range
      {__LINE__, -5, 0},          // below it
      {__LINE__, kInfinity, 255},
      {__LINE__, -kInfinity, 0},
      {__LINE__, kNaN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each value is mapped alone and with a given range, so no neighbour can influence it. The
    // value 253 gives 126.5 and must become 127, which tells rounding half away from zero from
    // rounding half to even, where it would be 126.
    const MappedGrey mapped = MapToGrey(Row({c.value}), {GreyMapping::Kind::Levels, 0, 510});
    ASSERT_EQ(mapped.grey.pixels.size(), 1u);
    EXPECT_EQ(mapped.grey.pixels[0], c.level);
  }
  // With equal limits the rule would divide by zero. Even the infinity, which otherwise maps to
  // 255, must give 0.
  EXPECT_EQ(MapToGrey(Row({3, 7, kInfinity}), {GreyMapping::Kind::Levels, 7, 7}).grey.pixels,
            (std::vector<std::uint8_t>{0, 0, 0}))
      << "all 0 when HI = LO";
}

TEST(GreyMappingTest, TheFiniteMinimumAndMaximumAreFoundWhereverTheyStand) {
  // Rows of every length up to 9 with the minimum 10 and the maximum 50 at every pair of places,
  // the rest 30, except one NaN and one infinity of each sign where there is room: the
  // extremes always map to 0 and 255, 30 to 127.5 -> 128, and the range is said. Where the NaN
  // is, it alone is 0 and the rest 1..255: 10 is 1, 30 is 1 + 127 = 128, -inf is 1.
  for (std::size_t length = 2; length <= 9; ++length)
    for (std::size_t low = 0; low < length; ++low)
      for (std::size_t high = 0; high < length; ++high) {
        if (low == high) continue;
        SCOPED_TRACE(std::to_string(length) + " samples, minimum at " + std::to_string(low) + ", maximum at " +
                     std::to_string(high));
        std::vector<double> values(length, 30);
        std::vector<std::uint8_t> expected(length, 128);
        // Two places are taken by the minimum and the maximum, so a NaN fits only from length 3
        // on. Lengths 4 and 5 add the positive and then the negative infinity.
        const bool undefined = length >= 3;
        const double strangers[] = {kNaN, kInfinity, -kInfinity};
        // Negative infinity takes the lowest level open to defined pixels, which is 1 beside a
        // NaN. It only appears from length 5 on, when the NaN is already there.
        const std::uint8_t strangerLevels[] = {0, 255, static_cast<std::uint8_t>(undefined ? 1 : 0)};
        std::size_t next = 0;
        for (std::size_t i = 0; i < length && next < 3; ++i) {
          // The extremes keep their places; the strangers fill the first free ones in order, and
          // what remains stays at 30.
          if (i == low || i == high) continue;
          values[i] = strangers[next];
          expected[i] = strangerLevels[next++];
        }
        values[low] = 10;
        expected[low] = undefined ? 1 : 0;
        values[high] = 50;
        expected[high] = 255;
        // The default mapping takes its range from the finite samples, so the infinities must not
        // widen 10..50.
        const MappedGrey mapped = MapToGrey(Row(values), {});
        EXPECT_EQ(mapped.grey.pixels, expected);
        EXPECT_EQ(mapped.undefined, undefined ? 1 : 0);
        EXPECT_EQ(mapped.mapping, undefined ? "levels 10..50 (finite min/max), 1 undefined pixel at level 0, the rest 1..255"
                                            : "levels 10..50 (finite min/max)");
      }
}

}  // namespace

namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinityF = std::numeric_limits<float>::infinity();

// The element type must be the one that the sample type stands for. Scale and zero turn a stored
// value into a physical one as stored * scale + zero, while blank is compared with the stored
// value: with scale -2 and zero 5, the blank is the stored 9 and not its physical -13.
template <typename T>
SamplePlane PlaneOf(SampleType type, const std::vector<T>& stored, double scale = 1, double zero = 0,
                    std::optional<std::int64_t> blank = std::nullopt) {
  SamplePlane plane = SamplePlane::Zeroed(type, static_cast<int>(stored.size()), 1, "test");
  std::copy(stored.begin(), stored.end(), plane.As<T>());
  plane.scale = scale;
  plane.zero = zero;
  plane.blank = blank;
  return plane;
}

TEST(GreyMappingTest, EverySampleTypeMapsItsPhysicalValuesAndGivesItsUndefinedPixelsLevelZeroAlone) {
  // Worked by hand: with undefined pixels level = 1 + 254 (v - LO) / (HI - LO), else
  // 255 (v - LO) / (HI - LO), rounded half away from zero.
  struct Case {
    int line;
    SamplePlane plane;
    GreyMapping mapping;
    // For the stretch cases the limits are 17.5 and 32.5. The value 20 gives 1 + 254 * 2.5 / 15 =
    // 43.3, so 43, and 30 gives 212.7, so 213; 10 and 40 lie outside and are clamped to 1 and 255.
    // The infinity in the last case does not shift the percentiles.
    std::vector<std::uint8_t> levels;
    std::int64_t undefined;
  };
  const GreyMapping minMax{};
  // Bytes under the default mapping are kept as they are until a pixel really is undefined. Then
  // the defined ones are stretched: of 7, 0 and 200 with 0 as the blank, 7 becomes 1 and 200
  // becomes 255. A blank value that no sample holds changes nothing.
  const Case cases[] = {
      {__LINE__, PlaneOf<std::uint8_t>(SampleType::U8, {7, 0, 200}), minMax, {7, 0, 200}, 0},  // as they are
      {__LINE__, PlaneOf<std::uint8_t>(SampleType::U8, {7, 0, 200}, 1, 0, 0), minMax, {1, 0, 255}, 1},  // 0 is BLANK
      {__LINE__, PlaneOf<std::uint8_t>(SampleType::U8, {7, 9, 200}, 1, 0, 0), minMax, {7, 9, 200}, 0},  // BLANK unused
      {__LINE__, PlaneOf<std::uint8_t>(SampleType::U8, {10, 20, 30}), {GreyMapping::Kind::Levels, 10, 30}, {0, 128, 255}, 0},
      {__LINE__, PlaneOf<std::int16_t>(SampleType::I16, {-32768, 0, 100, 200}, 1, 0, -32768), minMax, {0, 1, 128, 255}, 1},
      {__LINE__, PlaneOf<std::int16_t>(SampleType::I16, {-300, -100, 100}), minMax, {0, 128, 255}, 0},
      {__LINE__, PlaneOf<std::uint16_t>(SampleType::U16, {0, 65535, 32768}), minMax, {0, 255, 128}, 0},
      // physical 5, 3, 1 and the blank: the scale's sign turns the range round
      {__LINE__, PlaneOf<std::int16_t>(SampleType::I16, {0, 1, 2, 9}, -2, 5, 9), minMax, {255, 128, 1, 0}, 1},
      {__LINE__, PlaneOf<std::int32_t>(SampleType::I32, {-2000000, 0, 2000000, 77}, 1, 0, 77), minMax, {1, 128, 255, 0}, 1},
      {__LINE__, PlaneOf<std::int32_t>(SampleType::I32, {0, 1, 2}, 0.5, 100), {GreyMapping::Kind::Levels, 100, 101}, {0, 128, 255}, 0},
      {__LINE__, PlaneOf<float>(SampleType::F32, {kNaNf, -1.5f, 0.5f, kInfinityF, -kInfinityF}), minMax, {0, 1, 255, 255, 1}, 1},
      {__LINE__, PlaneOf<float>(SampleType::F32, {kNaNf, 4, 4}), minMax, {0, 1, 1}, 1},  // HI = LO: the defined all 1
      {__LINE__, PlaneOf<float>(SampleType::F32, {kNaNf, kNaNf}), minMax, {0, 0}, 2},
      {__LINE__, PlaneOf<std::int16_t>(SampleType::I16, {5, 5, -1}, 1, 0, -1), {GreyMapping::Kind::Levels, 5, 5}, {1, 1, 0}, 1},
      // percentiles of the defined values only: 10, 20, 30, 40 (numpy: 17.5 and 32.5)
      {__LINE__, PlaneOf<std::int16_t>(SampleType::I16, {40, -9, 10, 30, -9, 20}, 1, 0, -9), {GreyMapping::Kind::Stretch, 25, 75},
       {255, 0, 1, 213, 0, 43}, 2},
      {__LINE__, PlaneOf<double>(SampleType::F64, {40, kNaN, 10, 30, kInfinity, 20}), {GreyMapping::Kind::Stretch, 25, 75},
       {255, 0, 1, 213, 255, 43}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MappedGrey mapped = MapToGrey(c.plane, c.mapping);
    EXPECT_EQ(mapped.grey.pixels, c.levels);
    EXPECT_EQ(mapped.undefined, c.undefined);
    // The description must mention undefined pixels exactly when there are some.
    EXPECT_EQ(mapped.mapping.find("undefined") != std::string::npos, c.undefined > 0) << mapped.mapping;
  }
}

}  // namespace

namespace {

// The rule applied to one physical value, as the mapping states it.
std::uint8_t LevelByTheRule(double v, double low, double high, bool undefinedAround) {
  // The lowest level a defined value may get; 0 is reserved once the plane has undefined pixels.
  const double bottom = undefinedAround ? 1 : 0;
  const double level = std::round(bottom + (255 - bottom) * (v - low) / (high - low));
  // NaN has to be caught before the cast, since converting it to an integer is undefined
  // behaviour. Infinities pass through the formula and are clamped to the two ends.
  return static_cast<std::uint8_t>(std::isnan(level) ? bottom : std::clamp(level, bottom, 255.0));
}

// Long rows of random reals and 32-bit integers, physical or scaled, some with NaN and
// infinities: each level is the one its value gets alone, whatever its place in the row.
template <typename T>
void CheckLongRows(SampleType type, double scale, double zero, bool withStrangers) {
  // The fixed seed gives the same samples on every run, so a failure can be repeated.
  std::mt19937 random(11);
  // Reaches past both ends of the range -100..900, so unscaled rows also contain values that must
  // be clamped.
  std::uniform_real_distribution<double> value(-300, 1300);
  std::uniform_int_distribution<int> kind(0, 19);
  // An odd width leaves a remainder in every row for code that works on samples in blocks.
  constexpr int kWidth = 1001, kHeight = 3;
  std::vector<T> stored(static_cast<std::size_t>(kWidth) * kHeight);
  for (T& s : stored) {
    s = static_cast<T>(value(random));
    if constexpr (std::is_floating_point_v<T>) {
      const T strangers[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity()};
      // About three samples in twenty are replaced, and a second draw picks which of the three
      // values goes in.
      if (withStrangers && kind(random) < 3) s = strangers[kind(random) % 3];
    }
  }
  // PlaneOf makes a single row of 3003 samples. Setting width and height afterwards only reshapes
  // it, which is valid because 1001 * 3 is the same number of samples.
  SamplePlane plane = PlaneOf<T>(type, stored, scale, zero);
  plane.width = kWidth;
  plane.height = kHeight;
  const MappedGrey mapped = MapToGrey(plane, {GreyMapping::Kind::Levels, -100, 900});
  ASSERT_EQ(mapped.grey.pixels.size(), stored.size());
  const bool undefinedAround = mapped.undefined > 0;
  // Infinities do not count as undefined, so this relies on the random rows containing at least
  // one NaN.
  EXPECT_EQ(undefinedAround, withStrangers && std::is_floating_point_v<T>);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const double v = static_cast<double>(stored[i]) * scale + zero;
    // Only NaN differs from itself. It must get 0, whereas the rule function would return the
    // bottom level 1, so it is handled before the call.
    const std::uint8_t expected = stored[i] != stored[i] ? 0 : LevelByTheRule(v, -100, 900, undefinedAround);
    ASSERT_EQ(mapped.grey.pixels[i], expected) << "sample " << i << " of value " << v;
  }
}

// The scaled rows test the conversion to physical values: with 2.5 and -700 the stored 240 lands
// on the lower limit -100 and 640 on the upper limit 900.
TEST(GreyMappingTest, LongRowsOfComputedLevelsGiveEachValueTheLevelItGetsAlone) {
  CheckLongRows<float>(SampleType::F32, 1, 0, true);
  CheckLongRows<float>(SampleType::F32, 1, 0, false);
  CheckLongRows<double>(SampleType::F64, 1, 0, true);
  CheckLongRows<double>(SampleType::F64, 0.5, 200, true);
  CheckLongRows<std::int32_t>(SampleType::I32, 1, 0, false);
  CheckLongRows<std::int32_t>(SampleType::I32, 2.5, -700, false);
}

}  // namespace
