#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/ending_signals.h"
#include "platform/guarded_open.h"
#include "platform/parallel_deflate.h"
#include "platform/posix_io.h"
#include "platform/program_end.h"
#include "platform/replacing_file.h"

namespace {

// What libpng is given to encode: the rows of a picture and how to compress them.
struct EncodingJob {
  int width = 0, height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  std::size_t rowBytes = 0;
  std::vector<png_bytep> rows;
  bool fast = false;  // the quickest compression, for large pictures
};

// Room for any encoding of the rows: deflate's stored blocks, which bound every other form, add
// 5 bytes a block of 16 KiB to the rows and their filter bytes; the headers need some hundred.
std::size_t MostPngBytes(const EncodingJob& job) {
  const std::size_t pixelBytes = job.rowBytes * static_cast<std::size_t>(job.height);
  return pixelBytes + static_cast<std::size_t>(job.height) + (pixelBytes / 16384 + 1) * 5 + 4096;
}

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
// `imageData`, when given, is the zlib stream of the rows made beforehand (parallel_deflate.h),
// written as the one IDAT chunk between the header and the end.
bool EncodeRows(png_structp png, png_infop info, std::vector<std::uint8_t>* encoded, EncodingJob* job,
                const std::vector<std::uint8_t>* imageData) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, encoded, AppendEncoded, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job->width), static_cast<png_uint_32>(job->height), 8,
               job->colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (imageData != nullptr) {
    png_write_info(png, info);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), imageData->data(), imageData->size());
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
  }
  png_set_rows(png, info, job->rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// The rows as the bytes of a PNG, or nothing when libpng fails.
std::optional<std::vector<std::uint8_t>> Encode(EncodingJob& job) {
  // A large picture's rows are deflated on several threads, at the quickest level, before libpng
  // writes the chunks around them.
  std::optional<std::vector<std::uint8_t>> imageData;
  if (job.fast) {
    imageData = DeflateFilteredRows(std::vector<const std::uint8_t*>(job.rows.begin(), job.rows.end()), job.rowBytes);
    if (!imageData) return std::nullopt;
  }
  std::vector<std::uint8_t> encoded;
  encoded.reserve(imageData ? imageData->size() + 4096 : MostPngBytes(job));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && EncodeRows(png, info, &encoded, &job, imageData ? &*imageData : nullptr);
  png_destroy_write_struct(&png, &info);
  if (!ok) return std::nullopt;
  return encoded;
}

// The page as the bytes of an RGB PNG, or nothing when libpng fails.
std::optional<std::vector<std::uint8_t>> EncodePage(const video::Page& page) {
  const auto colours = video::ShownColours();
  EncodingJob job{video::kWidth, video::kHeight, PNG_COLOR_TYPE_RGB, static_cast<std::size_t>(video::kWidth) * 3, {}};
  std::vector<png_byte> pixels(job.rowBytes * video::kHeight);
  job.rows.resize(video::kHeight);
  for (int y = 0; y < video::kHeight; ++y) {
    job.rows[y] = pixels.data() + static_cast<std::size_t>(y) * job.rowBytes;
    for (int x = 0; x < video::kWidth; ++x) {
      const std::uint32_t rgb = colours[page[y * video::kWidth + x] & 0x0F];
      job.rows[y][x * 3 + 0] = static_cast<png_byte>(rgb >> 16);
      job.rows[y][x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      job.rows[y][x * 3 + 2] = static_cast<png_byte>(rgb);
    }
  }
  return Encode(job);
}

// A named pipe or a character device (a reader waiting on a pipe, /dev/stdout) takes the
// picture as a stream: it is written into, not replaced by a file of the same name. True with
// the file it names when `path`, after the user's own links, is one.
bool IsStream(const std::string& path, std::string* stream) {
  const Outcome<std::string> resolved = ResolveOwnLinks(path);
  struct stat status;
  if (!resolved || ::stat(resolved->c_str(), &status) != 0) return false;
  *stream = *resolved;
  return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
}

std::optional<ReplaceFailure> WriteStream(const std::string& stream, const std::vector<std::uint8_t>& bytes) {
  const int fd = OpenRetrying(stream.c_str(), O_WRONLY);
  if (fd < 0) return ReplaceFailure{errno, ErrnoText(errno)};
  int failure = WriteAll(fd, bytes.data(), bytes.size());
  if (const int closed = CloseDescriptor(fd); failure == 0) failure = closed;
  if (failure != 0) return ReplaceFailure{kErrorWriteFailed, ErrnoText(failure)};
  return std::nullopt;
}

std::optional<ReplaceFailure> Replace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (std::string stream; IsStream(path, &stream)) return WriteStream(stream, bytes);
  FileReplacement file;
  if (auto failure = file.Begin(path)) return failure;
  if (auto failure = file.Write(bytes.data(), bytes.size())) return failure;
  return file.Commit();
}

Outcome<void> WriteEncoded(const std::string& path, const std::optional<std::vector<std::uint8_t>>& encoded) {
  if (!encoded) return Failure{"the PNG could not be encoded"};
  return WritePictureFile(path, *encoded);
}

}  // namespace

Outcome<void> WritePictureFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::optional<ReplaceFailure> failure;
  {
    const EndingSignalsDeferred deferred;
    failure = Replace(path, bytes);
  }  // a signal that the deferral held back ends the program here, the old file in place
  if (!failure) return {};
  if (failure->signalled) {
    EndIfSignalled();  // the program's own handlers noted it: its ending road
    return Failure{"stopped by a signal"};
  }
  return Failure{failure->reason};
}

Outcome<void> WritePagePng(const std::string& path, const video::Page& page) { return WriteEncoded(path, EncodePage(page)); }

Outcome<void> WritePicturePng(const std::string& path, const PngPicture& picture) {
  // Pictures beyond this size are compressed for speed.
  constexpr std::int64_t kFastFromPixels = 1 << 20;
  if (picture.width <= 0 || picture.height <= 0 || (picture.channels != 1 && picture.channels != 3))
    return Failure{"the PNG could not be encoded"};
  EncodingJob job{picture.width, picture.height, picture.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                  static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.channels), {}};
  job.fast = static_cast<std::int64_t>(picture.width) * picture.height >= kFastFromPixels;
  job.rows.resize(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    job.rows[y] = const_cast<png_bytep>(picture.pixels) + static_cast<std::size_t>(y) * job.rowBytes;
  return WriteEncoded(path, Encode(job));
}
