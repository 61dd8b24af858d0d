#include "image/fits/decoder/tile_decoder_main.h"

#include <fitsio.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "image/fits/cfitsio/fits_tile_check.h"
#include "image/image_limits.h"

namespace {

constexpr int kMostAxes = 9;
// Room for the decompressed file's header beside its data.
constexpr rlim_t kHeaderRoom = rlim_t{32} << 20;

int Refuse(const std::string& reason) {
  const std::string line = reason + "\n";
  const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  return kRefusedExitCode;
}

void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

// What the image needs: its bytes in memory twice (CFITSIO's tiles and the file it writes),
// a second of processor time per million pixels and five more, and a file of its size.
void LimitResources(std::int64_t pixels, std::int64_t bytes) {
  // Beside the image: the program itself, CFITSIO and its tile buffers.
  constexpr rlim_t kBaseMemory = rlim_t{512} << 20;
  Limit(RLIMIT_AS, kBaseMemory + 3 * static_cast<rlim_t>(bytes));
  Limit(RLIMIT_CPU, 5 + static_cast<rlim_t>(pixels >> 20));
  Limit(RLIMIT_FSIZE, static_cast<rlim_t>(bytes) + kHeaderRoom);
}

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

// CFITSIO's type code of the samples of an image of `bitpix` in memory.
int SampleTypeOf(int bitpix) {
  switch (bitpix) {
    case BYTE_IMG: return TBYTE;
    case SHORT_IMG: return TSHORT;
    case LONG_IMG: return TINT;
    case LONGLONG_IMG: return TLONGLONG;
    case FLOAT_IMG: return TFLOAT;
  }
  return TDOUBLE;
}

// Copies the cards of the image a compressed HDU holds (as CFITSIO gives them: its BSCALE,
// BZERO, BLANK, coordinates and the rest) but those that give a file's structure, which the
// plain image has of its own.
void CopyImageCards(fitsfile* in, fitsfile* out, int* status) {
  static constexpr std::string_view kStructure[] = {"SIMPLE", "XTENSION", "BITPIX", "NAXIS", "EXTEND", "PCOUNT", "GCOUNT", "END"};
  char* cards = nullptr;
  int count = 0;
  int headerStatus = 0;
  if (fits_convert_hdr2str(in, 0, nullptr, 0, &cards, &count, &headerStatus) != 0) {
    // CFITSIO cannot make the image's header of some compressed headers it reads the pixels of
    // (BSCALE and BZERO without comments, as astropy writes them): the scaling at least.
    fits_clear_errmsg();
    for (const char* key : {"BSCALE", "BZERO"}) {
      double value = 0;
      int keyStatus = 0;
      if (fits_read_key(in, TDOUBLE, key, &value, nullptr, &keyStatus) == 0) fits_write_key(out, TDOUBLE, key, &value, nullptr, status);
    }
    LONGLONG blank = 0;
    int blankStatus = 0;
    if (fits_read_key(in, TLONGLONG, "BLANK", &blank, nullptr, &blankStatus) == 0) fits_write_key(out, TLONGLONG, "BLANK", &blank, nullptr, status);
    fits_clear_errmsg();
    return;
  }
  for (int card = 0; card < count; ++card) {
    std::string text(cards + static_cast<std::ptrdiff_t>(card) * 80, 80);
    std::string_view name(text.data(), 8);
    name = name.substr(0, name.find(' '));
    const std::string_view letters = name.substr(0, name.find_last_not_of("0123456789") + 1);
    if (std::find(std::begin(kStructure), std::end(kStructure), letters) != std::end(kStructure)) continue;
    fits_write_record(out, text.c_str(), status);
  }
  fits_free_memory(cards, status);
}

std::string CfitsioFailure(int status) { return "CFITSIO cannot decompress it: " + CfitsioStatusText(status); }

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
  if (argc != 2 || *end != '\0' || hdu < 2) return Refuse(std::string("usage: ") + kTileDecoderName + " HDU < FILE.fits > IMAGE.fits");
  if (std::string problem = FitsLayoutProblem(STDIN_FILENO); !problem.empty()) return Refuse(problem);

  int status = 0;
  fitsfile* in = nullptr;
  if (fits_open_diskfile(&in, "/proc/self/fd/0", READONLY, &status) != 0) return Refuse(CfitsioFailure(status));
  const Closing closeIn(in);
  int type = 0;
  if (fits_movabs_hdu(in, static_cast<int>(hdu), &type, &status) != 0) return Refuse(CfitsioFailure(status));
  if (!fits_is_compressed_image(in, &status)) return Refuse("HDU " + std::to_string(hdu) + " holds no tile-compressed image");
  int bitpix = 0, axes = 0;
  std::array<LONGLONG, kMostAxes> size{};
  fits_get_img_type(in, &bitpix, &status);
  fits_get_img_dim(in, &axes, &status);
  fits_get_img_sizell(in, kMostAxes, size.data(), &status);
  if (status != 0) return Refuse(CfitsioFailure(status));
  // Only the first plane of a cube: the reader reads no other.
  const std::int64_t pixels = size[0] * (axes > 1 ? size[1] : 1);
  if (axes > 2) axes = 2;
  if (pixels > kLargestImportPixels) return Refuse("an image of more than " + std::to_string(kLargestImportPixels) + " pixels");
  const std::int64_t bytes = pixels * std::abs(bitpix) / 8;
  LimitResources(pixels, bytes);

  // The stored samples, unscaled, as CFITSIO's reader gives them; undefined real samples as NaN.
  const int sampleType = SampleTypeOf(bitpix);
  std::vector<char> samples(static_cast<std::size_t>(bytes));
  std::array<LONGLONG, kMostAxes> first;
  first.fill(1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float nanFloat = std::numeric_limits<float>::quiet_NaN();
  const void* undefined = bitpix == -32 ? static_cast<const void*>(&nanFloat) : bitpix == -64 ? static_cast<const void*>(&nan) : nullptr;
  int anyUndefined = 0;
  fits_set_bscale(in, 1.0, 0.0, &status);
  fits_read_pixll(in, sampleType, first.data(), pixels, const_cast<void*>(undefined), samples.data(), &anyUndefined, &status);
  if (status != 0) return Refuse(CfitsioFailure(status));

  // The same samples in a plain image, with the keywords that give them their meaning.
  void* memory = nullptr;
  std::size_t memorySize = 0;
  fitsfile* out = nullptr;
  if (fits_create_memfile(&out, &memory, &memorySize, 0, std::realloc, &status) != 0) return Refuse(CfitsioFailure(status));
  fits_create_imgll(out, bitpix, axes, size.data(), &status);
  CopyImageCards(in, out, &status);
  // Undefined integer samples marked by ZBLANK alone keep their mark.
  LONGLONG blank = 0;
  int blankStatus = 0;
  if (bitpix > 0 && fits_read_key(in, TLONGLONG, "BLANK", &blank, nullptr, &blankStatus) != 0 &&
      (blankStatus = 0, fits_read_key(in, TLONGLONG, "ZBLANK", &blank, nullptr, &blankStatus) == 0))
    fits_write_key(out, TLONGLONG, "BLANK", &blank, nullptr, &status);
  fits_clear_errmsg();
  fits_set_bscale(out, 1.0, 0.0, &status);
  fits_write_pixll(out, sampleType, first.data(), pixels, samples.data(), &status);
  fits_flush_file(out, &status);
  LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
  fits_get_hduaddrll(out, &headStart, &dataStart, &dataEnd, &status);
  fits_close_file(out, &status);
  if (status != 0) {
    std::free(memory);
    return Refuse(CfitsioFailure(status));
  }
  const bool written = static_cast<std::size_t>(dataEnd) <= memorySize &&
                       WriteAll(STDOUT_FILENO, static_cast<const char*>(memory), static_cast<std::size_t>(dataEnd));
  std::free(memory);
  return written ? 0 : Refuse("the decompressed image cannot be written");
}
