/*
 * Makes PNG test pictures from a seed, encodes them in memory with libpng, and finds or edits the
 * chunks of the result. VariedPngPicture supplies the samples; EncodePng packs them into rows and
 * hands these to Encode, whose output reaches a vector through the Append callback. PngChunks then
 * gives the offsets for changing bytes, and FixChunkCrc makes a changed chunk consistent again.
 */
#include "tests/support/png_files.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace {

// A run of pseudo-random numbers, the same for every run of the tests.
struct Lcg {
  // Unsigned, so the multiplication wraps modulo 2^32 as the generator needs.
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly (the lowest just alternates), so only the
    // upper 24 are used.
    return state >> 8;
  }
};

// The io pointer is the output vector that Encode passes to png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Memory needs no flushing, but passing null instead would make libpng use its own flush, which
// expects a stdio file.
void NoFlush(png_structp) {}

// The picture's rows packed as PNG stores them: samples of fewer than 8 bits from the high bits
// of each byte, 16-bit samples with their high byte first.
std::vector<std::uint8_t> PackedRows(const PngPicture& picture, std::size_t* rowBytes) {
  const int values = picture.width * ChannelsOf(picture.colourType);
  *rowBytes = (static_cast<std::size_t>(values) * picture.bitDepth + 7) / 8;
  // Each row is padded to whole bytes: five 1-bit pixels take (5 + 7) / 8 = 1 byte. The zero fill
  // matters because small samples are ORed in.
  std::vector<std::uint8_t> packed(*rowBytes * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    std::uint8_t* row = packed.data() + y * *rowBytes;
    for (int i = 0; i < values; ++i) {
      const int sample = picture.samples[static_cast<std::size_t>(y) * values + i];
      if (picture.bitDepth == 16) {
        row[2 * i] = static_cast<std::uint8_t>(sample >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(sample);
      } else {
        const int bit = i * picture.bitDepth;
        // With 2-bit samples, i = 5 starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4. A
        // sample too large for the depth would spill into its neighbours.
        row[bit / 8] |= static_cast<std::uint8_t>(sample << (8 - picture.bitDepth - bit % 8));
      }
    }
  }
  return packed;
}

// Encodes with libpng; false when libpng refuses the picture. Nothing with a destructor lives
// in this frame, which libpng's errors leave by a long jump.
bool Encode(png_structp png, png_infop info, const PngPicture* picture, png_bytepp rows, png_color* palette,
            std::vector<std::uint8_t>* out, std::size_t idatBytes) {
  // This must precede the libpng calls that can fail: their errors come back here with a nonzero
  // value.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, out, Append, NoFlush);
  // libpng writes an IDAT chunk when this buffer fills, so its size caps the data of one chunk.
  png_set_compression_buffer_size(png, idatBytes);
  // The header comes first because libpng checks the palette and the transparency against its
  // colour type and depth.
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width), static_cast<png_uint_32>(picture->height),
               picture->bitDepth, picture->colourType, picture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (picture->colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, palette, static_cast<int>(picture->palette.size() / 3));
  // A tRNS chunk holds alphas for a palette, one sample for grey and three for RGB. Any other
  // number of transparent samples writes no chunk.
  png_color_16 transparent{};
  if (!picture->paletteAlpha.empty()) {
    png_set_tRNS(png, info, picture->paletteAlpha.data(), static_cast<int>(picture->paletteAlpha.size()), nullptr);
  } else if (picture->transparent.size() == 1) {
    transparent.gray = static_cast<png_uint_16>(picture->transparent[0]);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  } else if (picture->transparent.size() == 3) {
    transparent.red = static_cast<png_uint_16>(picture->transparent[0]);
    transparent.green = static_cast<png_uint_16>(picture->transparent[1]);
    transparent.blue = static_cast<png_uint_16>(picture->transparent[2]);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  }
  png_write_info(png, info);
  // For an interlaced picture png_write_image makes the seven passes itself, so the rows are
  // always given whole.
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// Needs four bytes from `at` on. The casts come before the shifts so that a first byte of 128 or
// more does not reach the sign bit of an int.
std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void PutBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

int ChannelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Grey and palette pictures: one brightness or one index a pixel.
    default: return 1;
  }
}

PngPicture VariedPngPicture(int colourType, int bitDepth, bool interlaced, bool transparency, int width, int height,
                            std::uint32_t seed) {
  PngPicture picture{width, height, colourType, bitDepth, interlaced, {}, {}, {}, {}};
  Lcg random{seed};
  // The largest sample: 1 for 1 bit, 255 for 8 bits, 65535 for 16.
  const int top = (1 << bitDepth) - 1;
  const std::size_t count = static_cast<std::size_t>(width) * height * ChannelsOf(colourType);
  for (std::size_t i = 0; i < count; ++i) {
    // Now and then the extremes, which a wrong scaling gets wrong first.
    const std::uint32_t pick = random.Next();
    picture.samples.push_back(pick % 7 == 0 ? 0 : pick % 7 == 1 ? top : static_cast<int>(random.Next() % (top + 1u)));
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int entry = 0; entry <= top; ++entry)
      for (int band = 0; band < 3; ++band) picture.palette.push_back(static_cast<std::uint8_t>(random.Next()));
    // With 8 bits, entries 0 to 127 get an alpha; with 1 bit, only entry 0. A decoder takes the
    // entries left out as opaque.
    for (int entry = 0; transparency && entry <= top / 2; ++entry)
      picture.paletteAlpha.push_back(static_cast<std::uint8_t>(random.Next()));
  } else if (transparency) {
    // Using the first pixel guarantees that at least one pixel is transparent, but needs a picture
    // that is not empty. Types with an alpha channel yield two or four samples here, which Encode
    // does not write.
    picture.transparent.assign(picture.samples.begin(), picture.samples.begin() + ChannelsOf(colourType));
  }
  return picture;
}

std::vector<std::uint8_t> EncodePng(const PngPicture& picture, std::size_t idatBytes) {
  std::size_t rowBytes = 0;
  std::vector<std::uint8_t> packed = PackedRows(picture, &rowBytes);
  std::vector<png_bytep> rows;
  // These pointers reach into `packed`, which must not be resized or destroyed before Encode
  // returns.
  for (int y = 0; y < picture.height; ++y) rows.push_back(packed.data() + y * rowBytes);
  std::vector<png_color> palette;
  for (std::size_t i = 0; i + 2 < picture.palette.size(); i += 3)
    palette.push_back({picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  const bool encoded = Encode(png, info, &picture, rows.data(), palette.data(), &out, idatBytes);
  // Released before the throw, so a refused picture does not leak the libpng structures.
  png_destroy_write_struct(&png, &info);
  if (!encoded) throw std::runtime_error("libpng refused to encode the test picture");
  return out;
}

std::vector<PngChunk> PngChunks(const std::vector<std::uint8_t>& png) {
  std::vector<PngChunk> chunks;
  // The signature takes 8 bytes, and the smallest chunk 12: length, type and CRC. A chunk at 8
  // with 13 data bytes ends at 8 + 8 + 13 + 4 = 33, where the next one starts.
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    PngChunk chunk{at, BigEndian32(png, at), std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                                         png.begin() + static_cast<std::ptrdiff_t>(at + 8))};
    if (chunk.End() > png.size()) break;
    chunks.push_back(chunk);
    at = chunk.End();
  }
  return chunks;
}

void FixChunkCrc(std::vector<std::uint8_t>& png, const PngChunk& chunk) {
  // The CRC covers the type and the data but not the length field, hence the 4 bytes skipped and
  // the 4 added for the type.
  const uLong crc = crc32(0, png.data() + chunk.start + 4, static_cast<uInt>(chunk.length + 4));
  PutBigEndian32(png, chunk.CrcStart(), static_cast<std::uint32_t>(crc));
}

// The type must have four characters to fill bytes 4 to 7. Chunks after `at` move by 12 plus the
// data size, so offsets found earlier no longer hold for them.
std::vector<std::uint8_t> WithChunk(const std::vector<std::uint8_t>& png, std::size_t at, const std::string& type,
                                    const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk(12 + data.size());
  PutBigEndian32(chunk, 0, static_cast<std::uint32_t>(data.size()));
  std::copy(type.begin(), type.end(), chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  FixChunkCrc(chunk, PngChunk{0, static_cast<std::uint32_t>(data.size()), type});
  std::vector<std::uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
  return out;
}
