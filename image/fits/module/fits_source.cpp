/*
 * Holds one descriptor of the FITS file and lets CFITSIO near it only after the first bytes and
 * the layout have passed. Open has to succeed before DecodeTiles, which gives the same descriptor
 * to the decoder process.
 */
#include "image/fits/module/fits_source.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

#include "image/fits/cfitsio/fits_header_view.h"
#include "image/fits/cfitsio/fits_tile_check.h"
#include "image/fits/fits_stream_kind.h"
#include "image/decoding/decoder_process.h"
#include "platform/posix_io.h"

namespace {

// Naming the open descriptor makes CFITSIO read the very file that was checked, even if `path` has
// come to name another.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

FitsSource::~FitsSource() {
  if (source_ >= 0) CloseDescriptor(source_);
}

Outcome<void> FitsSource::Open(const std::string& path, fitsfile** file) {
  const int plain = OpenRetrying(path.c_str(), O_RDONLY);
  if (plain < 0) {
    return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  }
  // Kept at once, so that the destructor closes it after a failure below.
  source_ = plain;
  // A compressed file is inflated by the program's own reader (image/fits/fits_inflate.h) before
  // it comes here; CFITSIO would inflate one whole.
  unsigned char start[2] = {};
  // A file shorter than two bytes skips this test and is left to the layout check.
  if (ReadBytesAt(plain, start, sizeof start, 0) == sizeof start && FitsStreamOf(start) != FitsStream::Plain) {
    return Failure{"a compressed file of a kind the import does not inflate (only gzip)"};
  }
  if (std::string problem = FitsLayoutProblem(source_); !problem.empty()) {
    return Failure{"damaged FITS file: " + problem};
  }
  int status = 0;
  if (fits_open_diskfile(file, ProcPath(source_).c_str(), READONLY, &status) != 0) {
    return Failure{"not a readable FITS file: " + CfitsioStatusText(status)};
  }
  return {};
}

Outcome<SamplePlane> FitsSource::DecodeTiles(int hdu, std::int64_t width, std::int64_t height) {
  Outcome<SamplePlane> decoded = DecodeTilesInChild(source_, hdu);
  // The caller judged the header's size against the import limit, so a plane of another size is
  // not let through.
  if (decoded && (decoded->width != width || decoded->height != height))
    return Failure{"damaged FITS file: its tiles decompress to another image than its header describes"};
  return decoded;
}
