#include "image/fits/module/fits_source.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "image/fits/module/fits_gzip.h"
#include "image/fits/cfitsio/fits_header_view.h"
#include "image/fits/cfitsio/fits_tile_check.h"
#include "image/decoding/decoder_process.h"
#include "platform/posix_io.h"

namespace {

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

std::optional<SamplePlane> FitsSource::DecodeTiles(int hdu, std::int64_t width, std::int64_t height, std::string* error) {
  Outcome<SamplePlane> decoded = DecodeTilesInChild(source_, hdu);
  if (!decoded) {
    *error = decoded.reason();
    return std::nullopt;
  }
  if (decoded->width != width || decoded->height != height) {
    *error = "damaged FITS file: its tiles decompress to another image than its header describes";
    return std::nullopt;
  }
  return std::move(*decoded);
}
