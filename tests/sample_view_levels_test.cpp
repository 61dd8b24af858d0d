/*
 * Checks that grey levels and statistics depend on the samples and not on how they lie in memory.
 * RandomPlane makes a packed plane, LaidOut copies it into a buffer with other strides, byte order
 * or alignment, and the test compares the results from that view with those from the plane, for
 * each mapping and row by row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "image/grey_mapping.h"
#include "image/plane_statistics.h"

// The grey levels and statistics of samples seen where a caller holds them (strided, reversed,
// big-endian, misaligned) against those of the same samples packed as a reader delivers them.

namespace {

// The layouts in the test are written as positional lists, so the order of these fields matters.
// The defaults describe samples side by side in the machine's order only where that is
// little-endian.
struct Layout {
  const char* name;
  int columnGap = 0;  // unused samples between two columns
  bool reverseRows = false;
  bool reverseColumns = false;
  bool bigEndian = false;
  int offset = 0;  // bytes before the first sample, to misalign every sample
};

// The view points into `bytes`. Moving the struct keeps the buffer and the pointer valid, but a
// copy's view would still point into the buffer of the original.
struct HeldSamples {
  std::vector<std::byte> bytes;
  SampleView view;
};

constexpr bool kMachineIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// The plane's samples written into a buffer of their own in the layout, and the view of them.
HeldSamples LaidOut(const SamplePlane& plane, const Layout& layout) {
  const int size = SampleBytes(plane.type);
  const std::ptrdiff_t pitch = size * (1 + layout.columnGap);
  // Three spare bytes end each row, so the row stride is not simply width times pitch, and later
  // rows of multi-byte samples can start misaligned even without an offset.
  const std::ptrdiff_t rowBytes = plane.width * pitch + 3;
  HeldSamples held;
  held.bytes.resize(static_cast<std::size_t>(layout.offset + rowBytes * plane.height));
  std::byte* origin = held.bytes.data() + layout.offset;
  for (int row = 0; row < plane.height; ++row)
    for (int column = 0; column < plane.width; ++column) {
      const int r = layout.reverseRows ? plane.height - 1 - row : row;
      const int c = layout.reverseColumns ? plane.width - 1 - column : column;
      const std::byte* from = plane.samples.data() + (static_cast<std::size_t>(row) * plane.width + column) * size;
      std::byte* to = origin + r * rowBytes + c * pitch;
      // The bytes are turned round only when the layout's order differs from the machine's.
      if (layout.bigEndian != kMachineIsBigEndian) std::reverse_copy(from, from + size, to);
      else std::memcpy(to, from, static_cast<std::size_t>(size));
    }
  SampleView& view = held.view;
  view = plane.View();
  // The view starts where sample (0, 0) was written and walks backwards along a reversed axis. For
  // 16-bit samples with a gap of 2 and both axes reversed, the pitch is 6 and a row 6603 bytes, so
  // the view starts at 2 * 6603 + 1099 * 6 = 19800 with strides of -6603 and -6.
  view.data = origin + (layout.reverseRows ? (plane.height - 1) * rowBytes : 0) + (layout.reverseColumns ? (plane.width - 1) * pitch : 0);
  view.rowStride = layout.reverseRows ? -rowBytes : rowBytes;
  view.columnStride = layout.reverseColumns ? -pitch : pitch;
  view.bigEndian = layout.bigEndian;
  return held;
}

// Random samples of the type over three rows of more than two pieces each, with undefined ones
// (NaN, or the blank value) among them unless `withUndefined` is false.
template <typename T>
SamplePlane RandomPlane(SampleType type, bool withUndefined, double scale = 1, double zero = 0) {
  // T must be the C++ type that `type` stands for, as the samples are written through As<T>. The
  // fixed seed gives the same plane on every run.
  SamplePlane plane = SamplePlane::Zeroed(type, 1100, 3, "test");
  plane.scale = scale, plane.zero = zero;
  std::mt19937 random(11);
  // The range is the type's own, cut to a million either way: 0 to 255 for bytes, -1e6 to 1e6 for
  // floats. This keeps the cast to T in range, and the distribution needs a width that a double
  // can hold, which the full range of double has not.
  const double lowest = std::max<double>(std::numeric_limits<T>::lowest(), -1e6);
  const double highest = std::min<double>(std::numeric_limits<T>::max(), 1e6);
  std::uniform_real_distribution<double> value(lowest, highest);
  std::uniform_int_distribution<int> oneIn(0, 40);
  if constexpr (std::is_integral_v<T>) {
    if (withUndefined) plane.blank = static_cast<std::int64_t>(std::numeric_limits<T>::lowest());
  }
  for (std::size_t i = 0; i < plane.SampleCount(); ++i) {
    T v = static_cast<T>(value(random));
    // About one sample in 41 becomes undefined, some 80 of the 3300. In the byte plane the blank
    // value is 0, which ordinary draws below 1 also give, so those count as undefined too.
    if (withUndefined && oneIn(random) == 0) {
      if constexpr (std::is_floating_point_v<T>) v = std::numeric_limits<T>::quiet_NaN();
      else v = std::numeric_limits<T>::lowest();
    }
    plane.As<T>()[i] = v;
  }
  return plane;
}

TEST(SampleViewLevelsTest, EveryLayoutOfTheSamplesGivesTheLevelsAndStatisticsOfTheirPackedPlane) {
  const Layout layouts[] = {
      {"packed"},
      {"every other column", 1},
      {"rows reversed", 0, true},
      {"columns reversed", 0, false, true},
      {"big-endian", 0, false, false, true},
      {"big-endian, every third column, both reversed", 2, true, true, true},
      {"misaligned", 0, false, false, false, 1},
  };
  const std::vector<SamplePlane> planes = {
      RandomPlane<std::uint8_t>(SampleType::U8, false),  // levels as they are
      RandomPlane<std::uint8_t>(SampleType::U8, true),
      RandomPlane<std::int16_t>(SampleType::I16, true),
      RandomPlane<std::int16_t>(SampleType::I16, false, -2, 5),
      RandomPlane<std::uint16_t>(SampleType::U16, false),
      RandomPlane<std::int32_t>(SampleType::I32, true, 0.5, 100),
      RandomPlane<float>(SampleType::F32, true),
      RandomPlane<double>(SampleType::F64, true, 3, -1),
  };
  // The bounds -2e5 and 3e5 lie inside the range of the float samples, which therefore fall below,
  // between and above them.
  const GreyMapping mappings[] = {{}, {GreyMapping::Kind::Levels, -2e5, 3e5}, {GreyMapping::Kind::Stretch, 2, 98.5}};
  // One byte for each of the 1100 columns of RandomPlane; a wider plane needs longer buffers here.
  std::vector<std::uint8_t> expected(1100), found(1100);
  for (const SamplePlane& plane : planes)
    for (const GreyMapping& mapping : mappings) {
      const PlaneLevels packed(plane, mapping);
      const PlaneStatistics packedStatistics = StatisticsOf(plane);
      for (const Layout& layout : layouts) {
        SCOPED_TRACE("type " + std::to_string(static_cast<int>(plane.type)) + ", mapping " +
                     std::to_string(static_cast<int>(mapping.kind)) + ", " + layout.name);
        // `held` owns the bytes that `levels` is built on, so it has to live until the last MapRow
        // of the loop.
        const HeldSamples held = LaidOut(plane, layout);
        const PlaneStatistics statistics = StatisticsOf(held.view);
        EXPECT_EQ(statistics.low, packedStatistics.low);
        EXPECT_EQ(statistics.high, packedStatistics.high);
        EXPECT_EQ(statistics.undefined, packedStatistics.undefined);
        const PlaneLevels levels(held.view, mapping);
        EXPECT_EQ(levels.Text(), packed.Text());
        EXPECT_EQ(levels.Undefined(), packed.Undefined());
        for (int row = 0; row < plane.height; ++row) {
          packed.MapRow(row, expected.data());
          levels.MapRow(row, found.data());
          EXPECT_EQ(found, expected) << "row " << row;
        }
      }
    }
}

}  // namespace
