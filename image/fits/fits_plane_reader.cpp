/*
 * Turns the data unit of an uncompressed FITS image into rows of a sample plane. PlaneLayoutOf
 * first reads BSCALE, BZERO and BLANK and settles the plane's sample type, the conversion to apply
 * while reading and the scaling left for the plane to carry. FitsRowBlocks::Open stores that
 * layout with the row sizes, and each ReadNext or TakeNext then obtains a block of stored bytes,
 * passes it row by row through ConvertRow and moves fileRow_ on. ReadFitsPlane runs the same loop
 * over the whole image. The file's rows run bottom to top, so both the blocks and the rows inside
 * them are placed in reverse.
 */
#include "image/fits/fits_plane_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "image/image_limits.h"

namespace {

using Conversion = FitsPlaneLayout::Conversion;

// What the stored samples stand for once BSCALE and BZERO are applied, told as CFITSIO tells
// it (its "equivalent type"): the narrowest integer type that holds every scaled value when
// the scaling is by whole numbers, a real type otherwise.
enum class Equivalent { Byte, SByte, Short, UShort, Long, ULong, LongLong, ULongLong, Float, Double };

// Scales the two ends of the stored range and picks the first type that holds both. BITPIX 16 with
// BZERO 32768 spans 0 to 65535 and gives UShort; BITPIX 16 with BSCALE 2 spans -65536 to 65534 and
// gives Long.
Equivalent EquivalentOf(int bitpix, double scale, double zero) {
  const Equivalent stored = bitpix == 8 ? Equivalent::Byte : bitpix == 16 ? Equivalent::Short : bitpix == 32 ? Equivalent::Long
                            : bitpix == 64 ? Equivalent::LongLong : bitpix == -32 ? Equivalent::Float : Equivalent::Double;
  // CFITSIO weighs the scaling of 8- and 16-bit integers only; of 32-bit ones it knows the
  // unsigned zero alone, and 64-bit ones stay 64-bit integers under any scaling.
  if ((scale == 1 && zero == 0) || bitpix < 0 || bitpix == 64) return stored;
  if (bitpix == 32) return scale == 1 && zero == std::ldexp(1.0, 31) ? Equivalent::ULong : Equivalent::Double;
  double low = bitpix == 8 ? 0.0 : -std::ldexp(1.0, bitpix - 1), high = bitpix == 8 ? 255.0 : std::ldexp(1.0, bitpix - 1) - 1;
  const double first = zero + scale * low, second = zero + scale * high;
  // A negative BSCALE swaps the ends, so they are put in order before the range tests.
  low = std::min(first, second), high = std::max(first, second);
  // The unsigned zeros stand apart: 2^31 and 2^63 are beyond a 32-bit integer's range.
  const bool wholeZero = zero == std::ldexp(1.0, 31) || zero == std::ldexp(1.0, 63) ||
                         (zero < std::ldexp(1.0, 31) && zero == std::trunc(zero) && zero > -std::ldexp(1.0, 63));
  const bool wholeScale = scale == std::trunc(scale) && std::fabs(scale) < std::ldexp(1.0, 63);
  // A fraction in either key makes the scaled values reals, however small their range: BSCALE 0.5
  // on 16-bit samples gives Float, and PlaneLayoutOf then keeps the integers as stored.
  if (!wholeZero || !wholeScale) return bitpix == 8 || bitpix == 16 ? Equivalent::Float : Equivalent::Double;
  if (low == -128 && high == 127) return Equivalent::SByte;
  // The order of the tests matters: narrower types come first, and the signed type is tried before
  // the unsigned one of the same width. BITPIX 8 with BSCALE 2 spans 0 to 510, which both 16-bit
  // types hold, and becomes Short.
  if (low >= -32768.0 && high <= 32767.0) return Equivalent::Short;
  if (low >= 0 && high <= 65535.0) return Equivalent::UShort;
  if (low >= -2147483648.0 && high <= 2147483647.0) return Equivalent::Long;
  if (low >= 0 && high < 4294967296.0) return Equivalent::ULong;
  if (low >= -std::ldexp(1.0, 63) && high <= std::ldexp(1.0, 63)) return Equivalent::LongLong;
  if (low >= 0 && high <= std::ldexp(1.0, 64)) return Equivalent::ULongLong;
  return Equivalent::Double;
}

// Names the type the scaled values have, which can differ from the type the plane stores: "8-bit
// signed" samples are held as I16 and "32-bit unsigned" ones as F64.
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

// Only a missing keyword falls back to `absent`; one that is present but does not parse fails, so
// that an image is not read with scaling its header did not state.
Outcome<double> ScalingKey(const CheckedFitsHeader& header, const char* keyword, double absent) {
  const std::optional<std::string_view> value = HeaderValue(header, keyword);
  if (!value) return absent;
  const std::optional<double> number = FitsReal(*value);
  if (!number) return Failure{std::string(keyword) + " = " + std::string(*value) + " is no number"};
  return *number;
}

Outcome<FitsPlaneLayout> PlaneLayoutOf(const ChosenFitsHdu& chosen, std::string* kind) {
  const CheckedFitsHeader& header = chosen.header;
  const int bitpix = chosen.hdu.bitpix;
  const Outcome<double> scale = ScalingKey(header, "BSCALE", 1), zero = ScalingKey(header, "BZERO", 0);
  if (!scale) return Failure{scale.reason()};
  if (!zero) return Failure{zero.reason()};
  if (*scale == 0) return Failure{"BSCALE = 0, which gives every pixel the same value"};
  std::optional<std::int64_t> blank;
  // BLANK is looked up for integer samples only; in real images undefined pixels are NaN already.
  if (bitpix > 0) {
    if (const std::optional<std::string_view> value = HeaderValue(header, "BLANK")) blank = FitsInteger(*value);
  }
  // The scaled values must be reals: the stored type's extremes, scaled, stay finite.
  const double extreme = bitpix == -32 ? std::numeric_limits<float>::max() : bitpix == -64 ? 1 : std::ldexp(1.0, std::abs(bitpix));
  // `extreme` is a bound on the stored magnitude, 65536 for BITPIX 16 for instance. For BITPIX -64
  // it is 1, so there only the keys themselves are judged and a single large sample may still
  // scale to infinity.
  if (!std::isfinite(std::fabs(*scale) * extreme + std::fabs(*zero)))
    return Failure{"BSCALE = " + std::string(HeaderValue(header, "BSCALE").value_or("1")) +
                   " and BZERO give values beyond the range of 64-bit reals"};
  const Equivalent equivalent = EquivalentOf(bitpix, *scale, *zero);
  *kind = SampleKindText(equivalent);
  FitsPlaneLayout layout;
  layout.scale = *scale;
  layout.zero = *zero;
  layout.blank = blank;
  // The scaling is used up while reading, so planeScale and planeZero stay 1 and 0. BLANK has to
  // move with the samples: BLANK -32768 under BZERO 32768 becomes 0, the very value ConvertRow
  // gives those pixels.
  const auto folded = [&](SampleType type) {
    layout.type = type;
    layout.conversion = *scale == 1 && *zero == 0 ? Conversion::Copy : Conversion::Fold;
    if (blank) layout.planeBlank = static_cast<std::int64_t>(static_cast<double>(*blank) * *scale + *zero);
    return layout;
  };
  // No planeBlank is set here: RealOf turns an integer's BLANK pixels into NaN. F32 is asked for
  // only when 32-bit reals are unscaled, which is why it can be a plain copy.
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
      // Of the 8- and 16-bit inputs that reach this case, BSCALE 1 occurs only with BZERO 2^63,
      // the one offset that RealOf's Unsigned branch applies.
      layout.conversion = *scale == 1 ? Conversion::Unsigned : Conversion::Real;
      return layout;
    case Equivalent::Float:
    case Equivalent::Double: break;
  }
  // Integers of 8, 16 and 32 bits under a scale that makes them reals are kept as stored.
  if (bitpix > 0 && bitpix <= 32) {
    // Copy ignores layout.scale and layout.zero, so the scaling is handed on through planeScale
    // and planeZero, and BLANK stays in stored units. BITPIX 16 with BSCALE 0.5 gives an I16 plane
    // of scale 0.5.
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

// FITS stores its numbers big-endian, and the swap here is unconditional, so the machine is taken
// to be little-endian: the bytes 01 00 read as a 16-bit integer give 256. Going through memcpy
// lets `bytes` have any alignment and lets reals be swapped as plain bits.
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
double RealOf(Stored stored, const FitsPlaneLayout& layout) {
  if constexpr (std::numeric_limits<Stored>::is_integer) {
    // BLANK is compared with the stored integer, before scaling, as the header defines it.
    if (layout.blank && static_cast<std::int64_t>(stored) == *layout.blank) return std::numeric_limits<double>::quiet_NaN();
    // Flipping the top bit adds 2^63 in exact integer arithmetic: a stored 0 becomes 2^63 and the
    // lowest 64-bit integer becomes 0. Only the result is rounded to a double.
    if (layout.conversion == Conversion::Unsigned)
      return static_cast<double>(static_cast<std::uint64_t>(stored) ^ (std::uint64_t{1} << 63));
  }
  return static_cast<double>(stored) * layout.scale + layout.zero;
}

// The stored samples copied with their byte order turned (the plane's type being the stored one).
// The loop is the compiler's to vectorise; with AVX2 it turns 32 bytes an instruction.
template <typename T>
[[gnu::always_inline]] inline void CopyTurnedRow(const std::byte* in, T* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = BigEndian<T>(in + i * sizeof(T));
}

#if defined(__x86_64__) && defined(__GNUC__)
// CopyTurnedRow is forced inline so that its loop is compiled for this function's AVX2 target.
// Call it only when kHasAvx2 holds; other processors lack the instructions.
template <typename T>
__attribute__((target("avx2"))) void CopyTurnedRowAvx2(const std::byte* in, T* out, int count) {
  CopyTurnedRow(in, out, count);
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

template <typename Stored, typename Out>
void ConvertRow(const std::byte* in, Out* out, int count, const FitsPlaneLayout& layout) {
  switch (layout.conversion) {
    case Conversion::Copy:
      if constexpr (std::is_same_v<Stored, Out>) {
#if defined(__x86_64__) && defined(__GNUC__)
        if (kHasAvx2) return CopyTurnedRowAvx2(in, out, count);
#endif
        return CopyTurnedRow(in, out, count);
      }
      // Every pair of types is instantiated, so this must compile for unequal ones, but
      // PlaneLayoutOf chooses Copy only where the plane's type is the stored one.
      for (int i = 0; i < count; ++i) out[i] = static_cast<Out>(BigEndian<Stored>(in + i * sizeof(Stored)));
      return;
    // EquivalentOf has already shown that each scaled value fits Out, so the cast loses nothing:
    // -32768 and 32767 under BZERO 32768 become 0 and 65535. BLANK pixels are scaled like the rest
    // and match planeBlank.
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
void ConvertRow(int bitpix, const std::byte* in, std::byte* out, int count, const FitsPlaneLayout& layout) {
  // Two run-time types become template arguments here, the plane's through WithSampleType and the
  // stored one through BITPIX, so the loops over pixels contain no type switch. The default case
  // is BITPIX -64.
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

// Each thread has one buffer of each kind, so two readers used in turn on a thread overwrite each
// other's bytes, and resizing a buffer can invalidate pointers taken from it earlier.
std::vector<std::byte>& ThreadBlockBytes(ThreadBlock block) {
  static thread_local std::vector<std::byte> stored, rows;
  return block == ThreadBlock::Stored ? stored : rows;
}

Outcome<FitsRowBlocks> FitsRowBlocks::Open(int fd, const ChosenFitsHdu& chosen, std::int64_t blockBytes) {
  const std::vector<std::int64_t>& axes = chosen.hdu.axes;
  // This check comes before the axes are narrowed to int and multiplied into row sizes below.
  if (!ImportSizeFits(axes[0], axes[1]))
    return Failure{"the image of " + std::to_string(axes[0]) + " x " + std::to_string(axes[1]) + " pixels is too large"};
  std::string kind;
  const Outcome<FitsPlaneLayout> layout = PlaneLayoutOf(chosen, &kind);
  if (!layout) return Failure{layout.reason()};
  FitsRowBlocks blocks;
  blocks.fd_ = fd;
  blocks.dataOffset_ = chosen.dataOffset;
  blocks.bitpix_ = chosen.hdu.bitpix;
  blocks.layout_ = *layout;
  SamplePlane& form = blocks.form_;
  form.type = layout->type;
  form.width = static_cast<int>(axes[0]);
  form.height = static_cast<int>(axes[1]);
  form.kind = std::move(kind);
  form.scale = layout->planeScale;
  form.zero = layout->planeZero;
  form.blank = layout->planeBlank;
  form.header = chosen.header.Text();
  form.rowsFromBottom = true;
  blocks.storedRow_ = static_cast<std::size_t>(form.width) * static_cast<std::size_t>(std::abs(blocks.bitpix_) / 8);
  blocks.planeRow_ = static_cast<std::size_t>(form.width) * static_cast<std::size_t>(SampleBytes(layout->type));
  // Blocks hold whole rows: 131072 bytes over rows of 8192 (4096 samples of 16 bits) give 16. A
  // row longer than blockBytes still gives 1, and the inner max calls keep the divisor and the
  // upper bound at 1 or more.
  blocks.blockRows_ = static_cast<int>(
      std::clamp<std::int64_t>(blockBytes / std::max<std::int64_t>(1, static_cast<std::int64_t>(blocks.storedRow_)), 1,
                               std::max(form.height, 1)));
  return blocks;
}

// The last block may be short: 100 rows in blocks of 16 end with one of 4.
int FitsRowBlocks::NextRows() const { return std::min(blockRows_, form_.height - fileRow_); }

Outcome<void> FitsRowBlocks::ReadNext(std::byte* rows) {
  return TakeNext(
      [&](std::byte* stored, std::size_t bytes) -> Outcome<void> {
        // TakeNext calls this before it advances fileRow_, so the offset is that of the block
        // being read. pread leaves the descriptor's own position alone, and the loop collects
        // short reads until the block is complete.
        const std::int64_t offset = dataOffset_ + static_cast<std::int64_t>(static_cast<std::size_t>(fileRow_) * storedRow_);
        for (std::size_t done = 0; done < bytes;) {
          const ssize_t got = ::pread(fd_, stored + done, bytes - done, offset + static_cast<std::int64_t>(done));
          if (got < 0 && errno == EINTR) continue;
          if (got < 0) return Failure{"cannot be read: " + std::string(std::strerror(errno))};
          if (got == 0) return Failure{"its data unit ends before the image does"};
          done += static_cast<std::size_t>(got);
        }
        return {};
      },
      rows);
}

Outcome<void> FitsRowBlocks::TakeNext(const std::function<Outcome<void>(std::byte* stored, std::size_t bytes)>& fill,
                                      std::byte* rows) {
  const int count = NextRows();
  std::vector<std::byte>& stored = ThreadBlockBytes(ThreadBlock::Stored);
  // Sized for a full block even when the last one is shorter, so the buffer keeps its size through
  // an image.
  stored.resize(static_cast<std::size_t>(blockRows_) * storedRow_);
  if (Outcome<void> filled = fill(stored.data(), static_cast<std::size_t>(count) * storedRow_); !filled) return filled;
  // The file's rows come bottom first: its row i of the block is the block's row count - 1 - i.
  for (int i = 0; i < count; ++i)
    ConvertRow(bitpix_, stored.data() + static_cast<std::size_t>(i) * storedRow_,
               rows + static_cast<std::size_t>(count - 1 - i) * planeRow_, form_.width, layout_);
  // Advanced only after a successful fill, so a failed block leaves the reader's position where it
  // was.
  fileRow_ += count;
  return {};
}

// The view borrows `rows` and must not outlive that buffer. Its first row is the topmost of the
// block, as TakeNext has already turned the order.
SampleView FitsRowBlocks::ViewOf(const std::byte* rows, int count) const {
  SampleView view;
  view.data = rows;
  view.type = form_.type;
  view.width = form_.width;
  view.height = count;
  view.columnStride = SampleBytes(form_.type);
  view.rowStride = static_cast<std::ptrdiff_t>(planeRow_);
  view.scale = form_.scale;
  view.zero = form_.zero;
  view.blank = form_.blank;
  return view;
}

Outcome<SamplePlane> ReadFitsPlane(int fd, const ChosenFitsHdu& chosen) {
  Outcome<FitsRowBlocks> blocks = FitsRowBlocks::Open(fd, chosen);
  if (!blocks) return Failure{blocks.reason()};
  SamplePlane plane = blocks->Form();
  plane.samples.resize(plane.SampleCount() * static_cast<std::size_t>(SampleBytes(plane.type)));
  while (!blocks->Done()) {
    // NextTop is taken before ReadNext moves on. With 100 rows in blocks of 16 the first block
    // lands at plane row 84 and the last, of 4 rows, at row 0, so the blocks fill the plane
    // without gaps.
    const Outcome<void> read = blocks->ReadNext(plane.samples.data() + static_cast<std::size_t>(blocks->NextTop()) * blocks->PlaneRowBytes());
    if (!read) return Failure{read.reason()};
  }
  return plane;
}
