/*
 * Runs as a filter that reads a FITS file on standard input, decompresses one tile-compressed HDU
 * and writes the plain image to standard output. The layout check comes before CFITSIO opens the
 * input, and the size check and resource limits come before the decompression. The result is built
 * wholly in memory and written only after CFITSIO has reported success, so a refusal up to that
 * point leaves standard output empty.
 */
#include "image/tile_decoder_main.h"

#include <fitsio.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "image/fits_tile_check.h"
#include "image/image_limits.h"

namespace {

constexpr int kMostAxes = 9;
// Room for the decompressed file's header beside its data.
constexpr rlim_t kHeaderRoom = rlim_t{32} << 20;

// Returns the exit code so that a caller can report and leave in one statement. A failed write is
// ignored, since there is nowhere else to report it.
int Refuse(const std::string& reason) {
  const std::string line = reason + "\n";
  const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  return kRefusedExitCode;
}

// Sets the soft and hard limits alike, so an unprivileged process cannot raise them again.
void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

// What the image needs: its bytes in memory twice (CFITSIO's tiles and the file it writes),
// a second of processor time per million pixels and five more, and a file of its size.
void LimitResources(std::int64_t pixels, std::int64_t bytes) {
  // Beside the image: the program itself, CFITSIO and its tile buffers.
  constexpr rlim_t kBaseMemory = rlim_t{512} << 20;
  // For 4096 x 4096 pixels of 16 bits, 32 MiB of data, the limits are 608 MiB of address space, 21
  // seconds of processor time and a file of 64 MiB.
  Limit(RLIMIT_AS, kBaseMemory + 3 * static_cast<rlim_t>(bytes));
  Limit(RLIMIT_CPU, 5 + static_cast<rlim_t>(pixels >> 20));
  Limit(RLIMIT_FSIZE, static_cast<rlim_t>(bytes) + kHeaderRoom);
}

// Carries on after a partial write and retries an interrupted one; a result of 0 counts as
// failure, so the loop cannot spin without progress.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string CfitsioFailure(int status) { return "CFITSIO cannot decompress it: " + CfitsioStatusText(status); }

// Closes the file on every return path. It cannot be copied, as two owners would close the same
// handle twice.
class Closing {
 public:
  explicit Closing(fitsfile* file) : file_(file) {}
  ~Closing() {
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
  }
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;

 private:
  fitsfile* file_;
};

}  // namespace

int RunTileDecoder(int argc, char** argv) {
  Limit(RLIMIT_CORE, 0);
  char* end = nullptr;
  const long hdu = argc == 2 ? std::strtol(argv[1], &end, 10) : 0;
  // The argument count is tested first because end is null unless strtol ran. HDU 1 is refused
  // since a tile-compressed image is stored in a binary table extension.
  if (argc != 2 || *end != '\0' || hdu < 2) return Refuse(std::string("usage: ") + kTileDecoderName + " HDU < FILE.fits > IMAGE.fits");
  if (std::string problem = FitsLayoutProblem(STDIN_FILENO); !problem.empty()) return Refuse(problem);

  int status = 0;
  fitsfile* in = nullptr;
  // Opens standard input by its Linux path, as CFITSIO wants a name; the diskfile variant takes
  // that name literally, without the extended file name syntax.
  if (fits_open_diskfile(&in, "/proc/self/fd/0", READONLY, &status) != 0) return Refuse(CfitsioFailure(status));
  const Closing closeIn(in);
  int type = 0;
  if (fits_movabs_hdu(in, static_cast<int>(hdu), &type, &status) != 0) return Refuse(CfitsioFailure(status));
  if (!fits_is_compressed_image(in, &status)) return Refuse("HDU " + std::to_string(hdu) + " holds no tile-compressed image");
  int bitpix = 0, axes = 0;
  std::array<LONGLONG, kMostAxes> size{};
  // CFITSIO calls do nothing once status holds an error, so the three queries share one check.
  fits_get_img_type(in, &bitpix, &status);
  fits_get_img_dim(in, &axes, &status);
  fits_get_img_sizell(in, kMostAxes, size.data(), &status);
  if (status != 0) return Refuse(CfitsioFailure(status));
  std::int64_t pixels = 1;
  for (int axis = 0; axis < std::min(axes, kMostAxes); ++axis) {
    pixels *= size[axis];
    if (pixels > kLargestImportPixels) return Refuse("an image of more than " + std::to_string(kLargestImportPixels) + " pixels");
  }
  const std::int64_t bytes = pixels * std::abs(bitpix) / 8;
  LimitResources(pixels, bytes);

  void* memory = nullptr;
  std::size_t memorySize = 0;
  fitsfile* out = nullptr;
  // CFITSIO updates memory and memorySize through these pointers as the buffer grows, so both must
  // outlive the open file. The buffer stays ours to free.
  if (fits_create_memfile(&out, &memory, &memorySize, 0, std::realloc, &status) != 0) return Refuse(CfitsioFailure(status));
  fits_img_decompress(in, out, &status);
  LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
  // The end address has to be read while the file is open; closing then flushes what CFITSIO still
  // buffers into memory.
  fits_get_hduaddrll(out, &headStart, &dataStart, &dataEnd, &status);
  fits_close_file(out, &status);
  if (status != 0) {
    std::free(memory);
    return Refuse(CfitsioFailure(status));
  }
  // The end address is compared with the buffer's size first, so the write never reads past the
  // allocation.
  const bool written = static_cast<std::size_t>(dataEnd) <= memorySize &&
                       WriteAll(STDOUT_FILENO, static_cast<const char*>(memory), static_cast<std::size_t>(dataEnd));
  std::free(memory);
  return written ? 0 : Refuse("the decompressed image cannot be written");
}
