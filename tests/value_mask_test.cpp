#include "measure/value_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

using measure::DefinedMask;
using measure::Intersection;
using measure::Region;
using measure::ValueMask;
using measure::ValueWindow;
using measure::WindowMask;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Samples laid out as a SampleView describes them, from stored values given row by row (row 0
// at the top). Each sample is written byte by byte in the order asked for, so that the view's
// reading is checked against a plain encoding, not against itself.
struct StoredPlane {
  std::vector<std::byte> bytes;
  SampleView view;
};

enum class Layout { Packed, Padded, ColumnsBackwards, RowsBackwards, Transposed };

void Encode(SampleType type, double stored, bool bigEndian, std::byte* at) {
  std::uint64_t bits = 0;
  switch (type) {
    case SampleType::U8: bits = static_cast<std::uint8_t>(stored); break;
    case SampleType::I16: bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(stored)); break;
    case SampleType::U16: bits = static_cast<std::uint16_t>(stored); break;
    case SampleType::I32: bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(stored)); break;
    case SampleType::F32: {
      const float f = static_cast<float>(stored);
      std::uint32_t b32;
      std::memcpy(&b32, &f, 4);
      bits = b32;
      break;
    }
    case SampleType::F64: std::memcpy(&bits, &stored, 8); break;
  }
  const int size = SampleBytes(type);
  for (int k = 0; k < size; ++k) {
    const int shift = 8 * (bigEndian ? size - 1 - k : k);
    at[k] = static_cast<std::byte>((bits >> shift) & 0xFF);
  }
}

StoredPlane Store(SampleType type, int width, int height, const std::vector<double>& stored, bool bigEndian,
                  Layout layout) {
  const int size = SampleBytes(type);
  StoredPlane plane;
  std::ptrdiff_t rowStride = 0, columnStride = 0, origin = 0;
  std::size_t total = static_cast<std::size_t>(width) * height * size;
  switch (layout) {
    case Layout::Packed: rowStride = width * size, columnStride = size; break;
    case Layout::Padded: rowStride = (width + 3) * size, columnStride = size, total = static_cast<std::size_t>(rowStride) * height; break;
    case Layout::ColumnsBackwards: rowStride = width * size, columnStride = -size, origin = (width - 1) * size; break;
    case Layout::RowsBackwards: rowStride = -width * size, columnStride = size, origin = (height - 1) * width * size; break;
    case Layout::Transposed: rowStride = size, columnStride = height * size; break;
  }
  // Padding holds a value inside every window, so that reading it would be caught.
  plane.bytes.resize(total);
  for (std::size_t k = 0; k < total; k += size) Encode(type, 7, bigEndian, plane.bytes.data() + k);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      Encode(type, stored[static_cast<std::size_t>(row) * width + column], bigEndian,
             plane.bytes.data() + origin + row * rowStride + column * columnStride);
  plane.view = {plane.bytes.data() + origin, type, width, height, rowStride, columnStride, bigEndian, 1, 0, std::nullopt};
  return plane;
}

std::vector<bool> Bits(const WindowMask& mask) {
  std::vector<bool> bits;
  for (int row = 0; row < mask.height(); ++row)
    for (int column = 0; column < mask.width(); ++column) bits.push_back(mask.InWindow(column, row));
  return bits;
}

// The selection read off the physical values directly: NaN stands for an undefined pixel.
std::vector<bool> Expected(const std::vector<double>& physical, const ValueWindow& window) {
  std::vector<bool> bits;
  for (double v : physical) {
    if (std::isnan(v)) {
      bits.push_back(false);
      continue;
    }
    const double tested = window.absolute ? std::fabs(v) : v;
    bits.push_back((!window.low || tested >= *window.low) && (!window.high || tested <= *window.high));
  }
  return bits;
}

// 70 columns (more than a word, not a whole number of words) by 3 rows of stored values that
// run through the type's range, signed where the type is.
std::vector<double> StoredValues(SampleType type, int width, int height) {
  std::vector<double> stored;
  for (int k = 0; k < width * height; ++k) {
    const double wave = (k * 37) % 200 - (type == SampleType::U8 || type == SampleType::U16 ? 0 : 100);
    switch (type) {
      case SampleType::U8: stored.push_back(wave); break;
      case SampleType::I16: stored.push_back(wave * 300); break;
      case SampleType::U16: stored.push_back(wave * 300); break;
      case SampleType::I32: stored.push_back(wave * 20000000); break;
      case SampleType::F32: stored.push_back(wave * 0.25); break;
      case SampleType::F64: stored.push_back(wave * 1e-3 + 1e-9); break;
    }
  }
  return stored;
}

TEST(ValueMaskTest, SelectsByPhysicalValueForEverySampleTypeLayoutAndByteOrder) {
  constexpr int kWidth = 70, kHeight = 3;
  const SampleType types[] = {SampleType::U8, SampleType::I16, SampleType::U16,
                              SampleType::I32, SampleType::F32, SampleType::F64};
  const Layout layouts[] = {Layout::Packed, Layout::Padded, Layout::ColumnsBackwards, Layout::RowsBackwards,
                            Layout::Transposed};
  for (SampleType type : types) {
    const std::vector<double> stored = StoredValues(type, kWidth, kHeight);
    // A scaling with a fraction and an offset, as BSCALE and BZERO give.
    const double scale = 0.5, zero = -3;
    std::vector<double> physical;
    for (double s : stored) physical.push_back(zero + scale * s);
    // The window's edges lie on sample values, so both edges are tested as included.
    const double lo = physical[5], hi = physical[11];
    const ValueWindow windows[] = {
        {std::min(lo, hi), std::max(lo, hi), false},
        {std::min(lo, hi), std::nullopt, false},
        {std::nullopt, std::max(lo, hi), false},
        {std::fabs(lo) / 2, std::fabs(hi) + 1, true},
    };
    for (bool bigEndian : {false, true}) {
      for (Layout layout : layouts) {
        StoredPlane plane = Store(type, kWidth, kHeight, stored, bigEndian, layout);
        plane.view.scale = scale;
        plane.view.zero = zero;
        for (const ValueWindow& window : windows) {
          SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(type) << " big-endian " << bigEndian
                                          << " layout " << static_cast<int>(layout) << " abs " << window.absolute);
          EXPECT_EQ(Bits(ValueMask(plane.view, window)), Expected(physical, window));
        }
      }
    }
  }
}

TEST(ValueMaskTest, UndefinedPixelsAreNeverSelectedAndAreCountedPerRegion) {
  constexpr int kWidth = 3, kHeight = 2;
  // Integer samples with a blank value, and real samples with NaN, in the same places.
  const std::vector<double> stored = {1, -32768, 3, -32768, 5, 6};
  StoredPlane integers = Store(SampleType::I16, kWidth, kHeight, stored, true, Layout::Packed);
  integers.view.blank = -32768;
  const std::vector<double> reals = {1, kNaN, 3, kNaN, 5, 6};
  const StoredPlane floats = Store(SampleType::F32, kWidth, kHeight, reals, false, Layout::Packed);
  const std::vector<bool> definedBits = {true, false, true, false, true, true};
  for (const SampleView& view : {integers.view, floats.view}) {
    // Fully open: every defined pixel, and only those.
    EXPECT_EQ(Bits(ValueMask(view, {})), definedBits);
    EXPECT_EQ(Bits(ValueMask(view, {std::nullopt, std::nullopt, true})), definedBits);
    EXPECT_EQ(Bits(DefinedMask(view)), definedBits);
    const WindowMask defined = DefinedMask(view);
    EXPECT_EQ(CountUndefined(defined, Region{1, 1, 3, 2}), 2);
    EXPECT_EQ(CountUndefined(defined, Region{2, 1, 3, 1}), 1);
    EXPECT_EQ(CountUndefined(defined, Region{3, 1, 9, 9}), 0) << "the part beyond the image holds no pixels";
    EXPECT_EQ(CountUndefined(defined, Region{1, 2, 2, 2}), 1);
  }
  // Without a blank value the integer -32768 is an ordinary value.
  integers.view.blank.reset();
  EXPECT_EQ(Bits(ValueMask(integers.view, {std::nullopt, -32768.0, false})),
            (std::vector<bool>{false, true, false, true, false, false}));
}

TEST(ValueMaskTest, ComparesAtFullPrecisionNotThroughAnEightBitMapping) {
  // Values that differ only in the last digits of a double, and integers above float precision.
  const std::vector<double> reals = {1.0, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0)};
  const StoredPlane f64 = Store(SampleType::F64, 3, 1, reals, false, Layout::Packed);
  EXPECT_EQ(Bits(ValueMask(f64.view, {1.0, 1.0, false})), (std::vector<bool>{true, false, false}));
  const std::vector<double> integers = {16777217, 16777216, 16777218};
  const StoredPlane i32 = Store(SampleType::I32, 3, 1, integers, true, Layout::Packed);
  EXPECT_EQ(Bits(ValueMask(i32.view, {16777217.0, 16777217.0, false})), (std::vector<bool>{true, false, false}));
}

TEST(ValueMaskTest, IntersectionHoldsThePixelsOfBoth) {
  const std::vector<double> stored = {0, 10, 20, 30, 40, kNaN};
  const StoredPlane plane = Store(SampleType::F64, 6, 1, stored, false, Layout::Packed);
  const WindowMask both = Intersection(ValueMask(plane.view, {5.0, std::nullopt, false}),
                                       ValueMask(plane.view, {std::nullopt, 35.0, false}));
  EXPECT_EQ(Bits(both), (std::vector<bool>{false, true, true, true, false, false}));
}

}  // namespace
