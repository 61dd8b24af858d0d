#include "image/fits/fits_plane_reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

#include "image/image_limits.h"

namespace {

// About this many bytes of samples are read in one call.
constexpr std::int64_t kBlockBytes = std::int64_t{1} << 20;

// What the stored samples stand for once BSCALE and BZERO are applied, told as CFITSIO tells
// it (its "equivalent type"): the narrowest integer type that holds every scaled value when
// the scaling is by whole numbers, a real type otherwise.
enum class Equivalent { Byte, SByte, Short, UShort, Long, ULong, LongLong, ULongLong, Float, Double };

Equivalent EquivalentOf(int bitpix, double scale, double zero) {
  const Equivalent stored = bitpix == 8 ? Equivalent::Byte : bitpix == 16 ? Equivalent::Short : bitpix == 32 ? Equivalent::Long
                            : bitpix == 64 ? Equivalent::LongLong : bitpix == -32 ? Equivalent::Float : Equivalent::Double;
  // CFITSIO weighs the scaling of 8- and 16-bit integers only; of 32-bit ones it knows the
  // unsigned zero alone, and 64-bit ones stay 64-bit integers under any scaling.
  if ((scale == 1 && zero == 0) || bitpix < 0 || bitpix == 64) return stored;
  if (bitpix == 32) return scale == 1 && zero == std::ldexp(1.0, 31) ? Equivalent::ULong : Equivalent::Double;
  double low = bitpix == 8 ? 0.0 : -std::ldexp(1.0, bitpix - 1), high = bitpix == 8 ? 255.0 : std::ldexp(1.0, bitpix - 1) - 1;
  const double first = zero + scale * low, second = zero + scale * high;
  low = std::min(first, second), high = std::max(first, second);
  // The unsigned zeros stand apart: 2^31 and 2^63 are beyond a 32-bit integer's range.
  const bool wholeZero = zero == std::ldexp(1.0, 31) || zero == std::ldexp(1.0, 63) ||
                         (zero < std::ldexp(1.0, 31) && zero == std::trunc(zero) && zero > -std::ldexp(1.0, 63));
  const bool wholeScale = scale == std::trunc(scale) && std::fabs(scale) < std::ldexp(1.0, 63);
  if (!wholeZero || !wholeScale) return bitpix == 8 || bitpix == 16 ? Equivalent::Float : Equivalent::Double;
  if (low == -128 && high == 127) return Equivalent::SByte;
  if (low >= -32768.0 && high <= 32767.0) return Equivalent::Short;
  if (low >= 0 && high <= 65535.0) return Equivalent::UShort;
  if (low >= -2147483648.0 && high <= 2147483647.0) return Equivalent::Long;
  if (low >= 0 && high < 4294967296.0) return Equivalent::ULong;
  if (low >= -std::ldexp(1.0, 63) && high <= std::ldexp(1.0, 63)) return Equivalent::LongLong;
  if (low >= 0 && high <= std::ldexp(1.0, 64)) return Equivalent::ULongLong;
  return Equivalent::Double;
}

std::string SampleKindText(Equivalent type) {
  switch (type) {
    case Equivalent::Byte: return "8-bit";
    case Equivalent::SByte: return "8-bit signed";
    case Equivalent::Short: return "16-bit";
    case Equivalent::UShort: return "16-bit unsigned";
    case Equivalent::Long: return "32-bit integer";
    case Equivalent::ULong: return "32-bit unsigned";
    case Equivalent::LongLong: return "64-bit integer";
    case Equivalent::Float: return "32-bit float";
    case Equivalent::Double: return "64-bit float";
    case Equivalent::ULongLong: break;
  }
  return "FITS";
}

// How the samples are turned from their stored form into the plane's.
enum class Conversion {
  Copy,     // the plane holds the stored samples (at most their byte order turned)
  Fold,     // whole-number scaling folded into a wider integer type
  Real,     // scaled into reals; an integer's BLANK becomes NaN
  Unsigned  // 64-bit integers with BZERO 2^63: unsigned ones, as reals
};

struct Layout {
  SampleType type = SampleType::U8;
  Conversion conversion = Conversion::Copy;
  double scale = 1, zero = 0;           // applied while reading
  double planeScale = 1, planeZero = 0;  // kept in the plane
  std::optional<std::int64_t> blank;     // the stored BLANK (Fold and Real test it so)
  std::optional<std::int64_t> planeBlank;
};

Outcome<double> ScalingKey(const CheckedFitsHeader& header, const char* keyword, double absent) {
  const std::optional<std::string_view> value = HeaderValue(header, keyword);
  if (!value) return absent;
  const std::optional<double> number = FitsReal(*value);
  if (!number) return Failure{std::string(keyword) + " = " + std::string(*value) + " is no number"};
  return *number;
}

Outcome<Layout> PlaneLayoutOf(const ChosenFitsHdu& chosen, std::string* kind) {
  const CheckedFitsHeader& header = chosen.header;
  const int bitpix = chosen.hdu.bitpix;
  const Outcome<double> scale = ScalingKey(header, "BSCALE", 1), zero = ScalingKey(header, "BZERO", 0);
  if (!scale) return Failure{scale.reason()};
  if (!zero) return Failure{zero.reason()};
  if (*scale == 0) return Failure{"BSCALE = 0, which gives every pixel the same value"};
  std::optional<std::int64_t> blank;
  if (bitpix > 0) {
    if (const std::optional<std::string_view> value = HeaderValue(header, "BLANK")) blank = FitsInteger(*value);
  }
  // The scaled values must be reals: the stored type's extremes, scaled, stay finite.
  const double extreme = bitpix == -32 ? std::numeric_limits<float>::max() : bitpix == -64 ? 1 : std::ldexp(1.0, std::abs(bitpix));
  if (!std::isfinite(std::fabs(*scale) * extreme + std::fabs(*zero)))
    return Failure{"BSCALE = " + std::string(HeaderValue(header, "BSCALE").value_or("1")) +
                   " and BZERO give values beyond the range of 64-bit reals"};
  const Equivalent equivalent = EquivalentOf(bitpix, *scale, *zero);
  *kind = SampleKindText(equivalent);
  Layout layout;
  layout.scale = *scale;
  layout.zero = *zero;
  layout.blank = blank;
  const auto folded = [&](SampleType type) {
    layout.type = type;
    layout.conversion = *scale == 1 && *zero == 0 ? Conversion::Copy : Conversion::Fold;
    if (blank) layout.planeBlank = static_cast<std::int64_t>(static_cast<double>(*blank) * *scale + *zero);
    return layout;
  };
  const auto real = [&](SampleType type) {
    layout.type = type;
    layout.conversion = type == SampleType::F32 ? Conversion::Copy : Conversion::Real;
    return layout;
  };
  switch (equivalent) {
    case Equivalent::Byte: return folded(SampleType::U8);
    case Equivalent::SByte:
    case Equivalent::Short: return folded(SampleType::I16);
    case Equivalent::UShort: return folded(SampleType::U16);
    case Equivalent::Long: return folded(SampleType::I32);
    case Equivalent::ULong:
    case Equivalent::LongLong: return real(SampleType::F64);
    case Equivalent::ULongLong:
      layout.type = SampleType::F64;
      layout.conversion = *scale == 1 ? Conversion::Unsigned : Conversion::Real;
      return layout;
    case Equivalent::Float:
    case Equivalent::Double: break;
  }
  // Integers of 8, 16 and 32 bits under a scale that makes them reals are kept as stored.
  if (bitpix > 0 && bitpix <= 32) {
    layout.type = bitpix == 8 ? SampleType::U8 : bitpix == 16 ? SampleType::I16 : SampleType::I32;
    layout.conversion = Conversion::Copy;
    layout.planeScale = *scale;
    layout.planeZero = *zero;
    layout.planeBlank = blank;
    return layout;
  }
  if (bitpix == -32 && *scale == 1 && *zero == 0) return real(SampleType::F32);
  return real(SampleType::F64);
}

template <typename T>
T BigEndian(const std::byte* bytes) {
  using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t, std::conditional_t<sizeof(T) == 2, std::uint16_t,
               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  Bits bits;
  std::memcpy(&bits, bytes, sizeof bits);
  if constexpr (sizeof(T) == 2) bits = __builtin_bswap16(bits);
  if constexpr (sizeof(T) == 4) bits = __builtin_bswap32(bits);
  if constexpr (sizeof(T) == 8) bits = __builtin_bswap64(bits);
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A stored integer's value as a real: NaN for the BLANK value, the unsigned 64-bit value for the
// Unsigned conversion, else scaled.
template <typename Stored>
double RealOf(Stored stored, const Layout& layout) {
  if constexpr (std::numeric_limits<Stored>::is_integer) {
    if (layout.blank && static_cast<std::int64_t>(stored) == *layout.blank) return std::numeric_limits<double>::quiet_NaN();
    if (layout.conversion == Conversion::Unsigned)
      return static_cast<double>(static_cast<std::uint64_t>(stored) ^ (std::uint64_t{1} << 63));
  }
  return static_cast<double>(stored) * layout.scale + layout.zero;
}

template <typename Stored, typename Out>
void ConvertRow(const std::byte* in, Out* out, int count, const Layout& layout) {
  switch (layout.conversion) {
    case Conversion::Copy:
      for (int i = 0; i < count; ++i) out[i] = static_cast<Out>(BigEndian<Stored>(in + i * sizeof(Stored)));
      return;
    case Conversion::Fold:
      for (int i = 0; i < count; ++i)
        out[i] = static_cast<Out>(static_cast<double>(BigEndian<Stored>(in + i * sizeof(Stored))) * layout.scale + layout.zero);
      return;
    case Conversion::Real:
    case Conversion::Unsigned:
      for (int i = 0; i < count; ++i) out[i] = static_cast<Out>(RealOf(BigEndian<Stored>(in + i * sizeof(Stored)), layout));
      return;
  }
}

// Converts one stored row into the plane's row, by the stored type (BITPIX) and the plane's.
void ConvertRow(int bitpix, const std::byte* in, std::byte* out, int count, const Layout& layout) {
  WithSampleType(layout.type, [&]<typename Out>(Out*) {
    Out* target = reinterpret_cast<Out*>(out);
    switch (bitpix) {
      case 8: return ConvertRow<std::uint8_t>(in, target, count, layout);
      case 16: return ConvertRow<std::int16_t>(in, target, count, layout);
      case 32: return ConvertRow<std::int32_t>(in, target, count, layout);
      case 64: return ConvertRow<std::int64_t>(in, target, count, layout);
      case -32: return ConvertRow<float>(in, target, count, layout);
      default: return ConvertRow<double>(in, target, count, layout);
    }
  });
}

}  // namespace

Outcome<SamplePlane> ReadFitsPlane(int fd, const ChosenFitsHdu& chosen) {
  const std::vector<std::int64_t>& axes = chosen.hdu.axes;
  if (!ImportSizeFits(axes[0], axes[1]))
    return Failure{"the image of " + std::to_string(axes[0]) + " x " + std::to_string(axes[1]) + " pixels is too large"};
  std::string kind;
  const Outcome<Layout> layout = PlaneLayoutOf(chosen, &kind);
  if (!layout) return Failure{layout.reason()};
  const int width = static_cast<int>(axes[0]), height = static_cast<int>(axes[1]);
  SamplePlane plane = SamplePlane::Zeroed(layout->type, 0, 0, std::move(kind));
  plane.width = width;
  plane.height = height;
  plane.samples.resize(plane.SampleCount() * static_cast<std::size_t>(SampleBytes(layout->type)));
  plane.scale = layout->planeScale;
  plane.zero = layout->planeZero;
  plane.blank = layout->planeBlank;
  plane.header = chosen.header.Text();
  plane.rowsFromBottom = true;

  const std::size_t storedRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(std::abs(chosen.hdu.bitpix) / 8);
  const std::size_t planeRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(SampleBytes(layout->type));
  const int blockRows = static_cast<int>(std::max<std::int64_t>(1, kBlockBytes / static_cast<std::int64_t>(storedRow)));
  std::vector<std::byte> block(static_cast<std::size_t>(std::min(blockRows, height)) * storedRow);
  for (int row = 0; row < height; row += blockRows) {
    const int count = std::min(blockRows, height - row);
    const std::size_t bytes = static_cast<std::size_t>(count) * storedRow;
    std::size_t done = 0;
    while (done < bytes) {
      const ssize_t got = ::pread(fd, block.data() + done, bytes - done,
                                  chosen.dataOffset + static_cast<std::int64_t>(static_cast<std::size_t>(row) * storedRow + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Failure{"cannot be read: " + std::string(std::strerror(errno))};
      if (got == 0) return Failure{"its data unit ends before the image does"};
      done += static_cast<std::size_t>(got);
    }
    // The file's row `row + i` is the plane's row `height - 1 - row - i`.
    for (int i = 0; i < count; ++i)
      ConvertRow(chosen.hdu.bitpix, block.data() + static_cast<std::size_t>(i) * storedRow,
                 plane.samples.data() + static_cast<std::size_t>(height - 1 - row - i) * planeRow, width, *layout);
  }
  return plane;
}
