#include "platform/png_writer.h"

#include <png.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ending_signals.h"
#include "platform/replacing_file.h"

namespace {

constexpr std::size_t kRowBytes = static_cast<std::size_t>(video::kWidth) * 3;
constexpr std::size_t kPixelBytes = kRowBytes * video::kHeight;
// Room for any encoding of a page: deflate's stored blocks, which bound every other form, add
// 5 bytes a block of 16 KiB to the rows and their filter bytes; the headers need some hundred.
constexpr std::size_t kMostPngBytes = kPixelBytes + video::kHeight + (kPixelBytes / 16384 + 1) * 5 + 4096;

// The encoded file grows in memory reserved beforehand, so that the callback, which runs
// inside libpng, never has to allocate (or throw through its C frames).
void AppendEncoded(png_structp png, png_bytep data, png_size_t size) {
  auto* encoded = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  if (size > encoded->capacity() - encoded->size()) png_error(png, "the encoded picture outgrew its room");
  encoded->insert(encoded->end(), data, data + size);
}

void NoFlush(png_structp) {}

// libpng reports its errors by a long jump back here; nothing with a destructor lives in this
// frame.
bool EncodeRows(png_structp png, png_infop info, std::vector<std::uint8_t>* encoded, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, encoded, AppendEncoded, NoFlush);
  png_set_IHDR(png, info, video::kWidth, video::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// The page as the bytes of an RGB PNG, or nothing when libpng fails.
std::optional<std::vector<std::uint8_t>> EncodePage(const video::Page& page) {
  const auto colours = video::ShownColours();
  std::vector<png_byte> pixels(kPixelBytes);
  std::vector<png_bytep> rows(video::kHeight);
  for (int y = 0; y < video::kHeight; ++y) {
    rows[y] = pixels.data() + static_cast<std::size_t>(y) * kRowBytes;
    for (int x = 0; x < video::kWidth; ++x) {
      const std::uint32_t rgb = colours[page[y * video::kWidth + x] & 0x0F];
      rows[y][x * 3 + 0] = static_cast<png_byte>(rgb >> 16);
      rows[y][x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      rows[y][x * 3 + 2] = static_cast<png_byte>(rgb);
    }
  }
  std::vector<std::uint8_t> encoded;
  encoded.reserve(kMostPngBytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && EncodeRows(png, info, &encoded, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) return std::nullopt;
  return encoded;
}

std::optional<ReplaceFailure> Replace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FileReplacement file;
  if (auto failure = file.Begin(path)) return failure;
  if (auto failure = file.Write(bytes.data(), bytes.size())) return failure;
  return file.Commit();
}

}  // namespace

bool WritePagePng(const std::string& path, const video::Page& page, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> encoded = EncodePage(page);
  if (!encoded) {
    *error = "the PNG could not be encoded";
    return false;
  }
  std::optional<ReplaceFailure> failure;
  {
    const EndingSignalsDeferred deferred;
    failure = Replace(path, *encoded);
  }  // a signal that the deferral held back ends the program here, the old file in place
  if (!failure) return true;
  if (failure->signalled) {
    EndIfSignalled();  // the program's own handlers noted it: its ending road
    *error = "stopped by a signal";
    return false;
  }
  *error = failure->reason;
  return false;
}
