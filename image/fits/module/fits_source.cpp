#include "image/fits/module/fits_source.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "image/fits/module/fits_gzip.h"
#include "image/fits/cfitsio/fits_header_view.h"
#include "image/fits/cfitsio/fits_tile_check.h"
#include "image/fits/module/tile_decoder_process.h"
#include "platform/posix_io.h"

namespace {

constexpr int kMostAxes = 9;

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The streams CFITSIO would inflate whole into memory before reading a byte, told as CFITSIO
// tells them by their first two bytes: pkzip, compress, pack, LZH and bzip2 (besides gzip,
// which is inflated here against its header).
bool StartsOtherCompressedStream(const unsigned char* start, std::size_t size) {
  if (size < 2) return false;
  const std::string_view first(reinterpret_cast<const char*>(start), 2);
  return first == "PK" || first == "BZ" || (start[0] == 0x1F && (start[1] == 0x9D || start[1] == 0x1E || start[1] == 0xA0));
}

}  // namespace

FitsSource::~FitsSource() {
  if (source_ >= 0) CloseDescriptor(source_);
  if (decoded_ >= 0) CloseDescriptor(decoded_);
}

bool FitsSource::Open(const std::string& path, fitsfile** file, std::string* error) {
  const int plain = OpenRetrying(path.c_str(), O_RDONLY);
  if (plain < 0) {
    *error = "not a readable FITS file: " + ErrnoText(errno);
    return false;
  }
  unsigned char start[4] = {};
  const std::int64_t started = ReadBytesAt(plain, start, sizeof start, 0);
  const std::size_t startSize = started > 0 ? static_cast<std::size_t>(started) : 0;
  if (StartsGzipStream(start, startSize)) {
    source_ = ::memfd_create("korva-inflated-fits", MFD_CLOEXEC);
    const std::string problem = source_ < 0 ? "not enough memory to inflate it: " + ErrnoText(errno) : InflateFitsStream(plain, source_);
    CloseDescriptor(plain);
    if (!problem.empty()) {
      *error = problem;
      return false;
    }
    // CFITSIO would inflate a stream inside the stream whole.
    const std::int64_t inflated = ReadBytesAt(source_, start, sizeof start, 0);
    if (inflated > 0 && (StartsGzipStream(start, static_cast<std::size_t>(inflated)) ||
                         StartsOtherCompressedStream(start, static_cast<std::size_t>(inflated)))) {
      *error = "a compressed stream inside its gzip stream";
      return false;
    }
  } else {
    source_ = plain;
    if (StartsOtherCompressedStream(start, startSize)) {
      *error = "a compressed file of a kind the import does not inflate (only gzip)";
      return false;
    }
  }
  if (std::string problem = FitsLayoutProblem(source_); !problem.empty()) {
    *error = "damaged FITS file: " + problem;
    return false;
  }
  int status = 0;
  if (fits_open_diskfile(file, ProcPath(source_).c_str(), READONLY, &status) != 0) {
    *error = "not a readable FITS file: " + CfitsioStatusText(status);
    return false;
  }
  return true;
}

bool FitsSource::DecodeTilesApart(fitsfile** file, std::string* error) {
  int status = 0;
  if (!fits_is_compressed_image(*file, &status)) return true;
  int hdu = 0, bitpix = 0, axes = 0;
  std::array<LONGLONG, kMostAxes> size{};
  fits_get_hdu_num(*file, &hdu);
  fits_get_img_type(*file, &bitpix, &status);
  fits_get_img_dim(*file, &axes, &status);
  fits_get_img_sizell(*file, kMostAxes, size.data(), &status);
  if (status != 0) {
    *error = "damaged FITS file: " + CfitsioStatusText(status);
    return false;
  }
  const int decoded = DecodeTilesInChild(source_, hdu, error);
  if (decoded < 0) {
    *error = "damaged FITS file: " + *error;
    return false;
  }
  if (decoded_ >= 0) CloseDescriptor(decoded_);
  decoded_ = decoded;
  fitsfile* image = nullptr;
  int decodedBitpix = 0, decodedAxes = 0;
  std::array<LONGLONG, kMostAxes> decodedSize{};
  fits_open_diskfile(&image, ProcPath(decoded_).c_str(), READONLY, &status);
  fits_get_img_type(image, &decodedBitpix, &status);
  fits_get_img_dim(image, &decodedAxes, &status);
  fits_get_img_sizell(image, kMostAxes, decodedSize.data(), &status);
  // The decoder gives the first plane of a cube.
  if (status != 0 || decodedBitpix != bitpix || decodedAxes != std::min(axes, 2) || decodedSize[0] != size[0] ||
      decodedSize[1] != size[1]) {
    *error = "damaged FITS file: its tiles decompress to another image than its header describes";
    if (image != nullptr) {
      int ignored = 0;
      fits_close_file(image, &ignored);
    }
    fits_clear_errmsg();
    return false;
  }
  fits_close_file(*file, &status);
  *file = image;
  return true;
}
