/*
 * Decodes a PCX picture of one plane of 8-bit pixels into grey levels. The header gives the
 * layout, the rows are decoded one by one, and the place where they end decides whether the file's
 * last bytes are a palette. The palette becomes a table of 256 brightnesses, which is applied to
 * the finished picture. The same table can be had from a path alone, once the caller knows where
 * the image data end.
 */
#include "image/pcx_decode.h"

#include <cmath>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/image_limits.h"
#include "image/luminance.h"

namespace {

constexpr std::uint8_t kPaletteMarker = 0x0C;

// Low byte first, and signed, so header fields can come out negative.
std::int16_t Int16At(std::span<const std::uint8_t, kPcxHeaderBytes> header, int offset) {
  return static_cast<std::int16_t>(header[offset] | header[offset + 1] << 8);
}

// Both ends are inclusive: 0..639 gives 640. The result is held to 16 bits, so 0..32767 wraps to
// -32768 and becomes 0, as does a reversed range.
int Extent(std::int16_t low, std::int16_t high) { return std::max(0, int{static_cast<std::int16_t>(high - low + 1)}); }

std::uint8_t GreyOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (r == g && g == b) return r;
  return LuminanceByte(r, g, b);
}

// Bytes of a file in memory, read one at a time; past the end it answers 0 and remembers that
// it ran out.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t ReadByte() {
    if (next_ < bytes_.size()) return bytes_[next_++];
    ranOut_ = true;
    return 0;
  }
  bool RanOut() const { return ranOut_; }
  // The offset of the next byte to read.
  std::size_t Position() const { return next_; }

 private:
  std::span<const std::uint8_t> bytes_;
  // Counted from the start of the file, header included, so that Position() can be set against the
  // file's size.
  std::size_t next_ = kPcxHeaderBytes;
  bool ranOut_ = false;
};

}  // namespace

PcxLayout PcxLayoutOf(std::span<const std::uint8_t, kPcxHeaderBytes> header) {
  return {
      .oneBytePerPixel = header[3] == 8 && header[65] == 1,
      .runLength = header[2] == 1,
      .knownEncoding = header[2] == 0 || header[2] == 1,
      .width = Extent(Int16At(header, 4), Int16At(header, 8)),
      .height = Extent(Int16At(header, 6), Int16At(header, 10)),
      .bytesPerLine = Int16At(header, 66),
  };
}

PcxBrightness PcxBrightnessOf(std::optional<std::span<const std::uint8_t, kPcxPaletteBlockBytes>> block) {
  PcxBrightness identity;
  for (int k = 0; k < 256; ++k) identity[k] = static_cast<std::uint8_t>(k);
  if (!block || (*block)[0] != kPaletteMarker) return identity;
  // Byte 0 is the marker and three bytes follow for each entry: channel 1 of entry 2 is byte 8.
  const auto entry = [&](int k, int channel) { return (*block)[1 + 3 * k + channel]; };
  PcxBrightness grey;
  bool ramp = true, sixBitRamp = true, oneColour = true;
  for (int k = 0; k < 256; ++k) {
    const std::uint8_t r = entry(k, 0), g = entry(k, 1), b = entry(k, 2);
    const bool plain = r == g && g == b;
    ramp = ramp && plain && r == k;
    // A grey ramp in 0..63, by either way of scaling: entry 3 may be 0 (3 / 4) or 1 (316 / 255).
    sixBitRamp = sixBitRamp && plain && (r == k / 4 || r == (63 * k + 127) / 255);
    oneColour = oneColour && r == entry(0, 0) && g == entry(0, 1) && b == entry(0, 2);
    grey[k] = GreyOf(r, g, b);
  }
  // Ramps leave the pixel values as they are, so a six-bit ramp does not darken the picture to
  // 0..63; a palette of a single colour would turn every pixel into the same grey.
  return ramp || sixBitRamp || oneColour ? identity : grey;
}

// A file that cannot be opened, is not regular, has no room for a palette or is read short gives
// the identity table, not a failure.
PcxBrightness ReadPcxBrightness(const std::string& path, std::size_t dataEnd) {
  // Opened without waiting for a writer: a named pipe is no regular file and has no palette.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return PcxBrightnessOf(std::nullopt);
  std::array<std::uint8_t, kPcxPaletteBlockBytes> block;
  bool read = false;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && PcxPaletteFollows(dataEnd, static_cast<std::size_t>(status.st_size)))
    read = ::pread(fd, block.data(), block.size(), status.st_size - kPcxPaletteBlockBytes) == kPcxPaletteBlockBytes;
  ::close(fd);
  return read ? PcxBrightnessOf(block) : PcxBrightnessOf(std::nullopt);
}

Outcome<GreyImage> DecodePcxFile(std::span<const std::uint8_t> file) {
  if (file.size() < kPcxHeaderBytes) {
    return Failure{"too short for a PCX header"};
  }
  const PcxLayout layout = PcxLayoutOf(file.first<kPcxHeaderBytes>());
  if (!layout.oneBytePerPixel || !layout.knownEncoding) {
    return Failure{"not a PCX file of one plane of 8-bit pixels, encoded by runs or not at all"};
  }
  // Tested before the pixels are allocated, so the header cannot ask for more than the import's
  // limits.
  if (!ImportSizeFits(layout.width, layout.height)) {
    return Failure{layout.width < 1 || layout.height < 1 ? "the PCX header gives no pixels" : "the PCX picture is too large"};
  }
  GreyImage grey{layout.width, layout.height,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height))};
  // Columns beyond the decoded bytes of a row stay 0.
  const int columns = std::min(layout.width, std::max(layout.bytesPerLine, 0));
  std::vector<std::uint8_t> line(static_cast<std::size_t>(columns));
  MemorySource source(file);
  for (int row = 0; row < layout.height; ++row) {
    ReadPcxRow(source, layout, line);
    // Past the end the source supplies zeros, which look like black pixels; checking after each
    // row turns a truncated file into a failure instead of a partly black picture.
    if (source.RanOut()) {
      return Failure{"the PCX file ends before its last row"};
    }
    std::copy(line.begin(), line.end(), grey.pixels.begin() + static_cast<std::ptrdiff_t>(row) * layout.width);
  }
  // Only now is it known where the image data end, and so whether a palette follows them.
  if (!PcxPaletteFollows(source.Position(), file.size())) return grey;
  const PcxBrightness brightness = PcxBrightnessOf(file.last<kPcxPaletteBlockBytes>());
  for (int row = 0; row < layout.height; ++row) {
    std::uint8_t* out = grey.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.width);
    // Only the decoded columns go through the table, so the columns beyond them stay 0 even when
    // palette entry 0 is bright.
    for (int column = 0; column < columns; ++column) out[column] = brightness[out[column]];
  }
  return grey;
}
