#include "image/fits/decoder/tile_decoding.h"

#include <fitsio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "image/decoder/decoder_modes.h"
#include "image/fits/cfitsio/cfitsio_handle.h"
#include "image/fits/cfitsio/fits_sample_layout.h"
#include "image/fits/cfitsio/fits_tile_check.h"
#include "image/image_limits.h"

namespace {

// Each thread takes blocks of about this many bytes of samples (whole rows of tiles) in turn.
constexpr std::int64_t kBlockBytes = std::int64_t{1} << 18;
constexpr unsigned kMostThreads = 8;

std::string CfitsioFailure(int status) { return "CFITSIO cannot decompress it: " + CfitsioStatusText(status); }

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Opens HDU `hdu` of the file behind `fd`; CFITSIO's status.
int OpenHdu(int fd, int hdu, CfitsioHandle& file) {
  int status = 0, type = 0;
  fits_open_diskfile(file.Handle(), ProcPath(fd).c_str(), READONLY, &status);
  fits_movabs_hdu(file.Get(), hdu, &type, &status);
  return status;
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
    for (const char* key : {"BSCALE", "BZERO"})
      if (const std::optional<double> value = FitsKeyValue<double>(in, TDOUBLE, key)) {
        double written = *value;
        fits_write_key(out, TDOUBLE, key, &written, nullptr, status);
      }
    if (std::optional<LONGLONG> blank = FitsKeyValue<LONGLONG>(in, TLONGLONG, "BLANK")) fits_write_key(out, TLONGLONG, "BLANK", &*blank, nullptr, status);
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

// The header of the plain image that the compressed HDU holds, made in memory by CFITSIO as it
// would write that image (no data), so that its keywords are read as the plain image's would be.
class PlainHeader {
 public:
  ~PlainHeader() {
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
    std::free(memory_);
  }
  // CFITSIO's status.
  int Make(fitsfile* in, int bitpix, int axes) {
    int status = 0;
    if (fits_create_memfile(&file_, &memory_, &memorySize_, 0, std::realloc, &status) != 0) return status;
    // Made of one pixel: of the image's size CFITSIO would hold a frame of zeros in memory for
    // its data unit. The cards of its sides are the image's (ImageCards).
    std::array<LONGLONG, kMostFitsAxes> onePixel;
    onePixel.fill(1);
    fits_create_imgll(file_, bitpix, axes, onePixel.data(), &status);
    CopyImageCards(in, file_, &status);
    // Undefined integer samples marked by ZBLANK alone keep their mark.
    if (bitpix > 0 && !FitsKeyValue<LONGLONG>(in, TLONGLONG, "BLANK"))
      if (std::optional<LONGLONG> blank = FitsKeyValue<LONGLONG>(in, TLONGLONG, "ZBLANK"))
        fits_write_key(file_, TLONGLONG, "BLANK", &*blank, nullptr, &status);
    fits_clear_errmsg();
    return status;
  }
  fitsfile* File() const { return file_; }

  // Its cards, those of its sides giving the image's `size` along each of its `axes`.
  std::string ImageCards(int axes, const LONGLONG* size) const {
    std::string cards = FitsHeaderCards(file_);
    for (int axis = 0; axis < axes; ++axis) {
      char name[FLEN_KEYWORD] = {}, card[FLEN_CARD] = {};
      int status = 0;
      fits_make_keyn("NAXIS", axis + 1, name, &status);
      std::string value = std::to_string(size[axis]);
      const std::string comment = "length of data axis " + std::to_string(axis + 1);
      fits_make_key(name, value.data(), comment.c_str(), card, &status);
      std::string key(name);
      key.resize(8, ' ');
      for (std::size_t at = 0; status == 0 && at + 80 <= cards.size(); at += 80)
        if (cards.compare(at, 8, key) == 0) cards.replace(at, 80, std::string(card).append(80, ' ').substr(0, 80));
    }
    return cards;
  }

 private:
  fitsfile* file_ = nullptr;
  void* memory_ = nullptr;
  std::size_t memorySize_ = 0;
};

// Decodes blocks of rows into the plane, taking the next block in turn; the first CFITSIO status
// that is not 0 stops every thread.
struct RowBlocks {
  const FitsSampleLayout* layout = nullptr;
  std::byte* samples = nullptr;
  int width = 0, height = 0;
  std::size_t rowBytes = 0;
  int blockRows = 1;
  void* nulls = nullptr;
  std::atomic<int> next{0};
  std::atomic<int> status{0};

  int Count() const { return (height + blockRows - 1) / blockRows; }

  void Decode(fitsfile* file) {
    std::vector<std::byte> spare(rowBytes);
    std::array<LONGLONG, kMostFitsAxes> first;
    first.fill(1);
    int own = 0;
    if (layout->stored) fits_set_bscale(file, 1, 0, &own);
    for (int block = next++; block < Count() && status == 0 && own == 0; block = next++) {
      const int row = block * blockRows;
      const int count = std::min(blockRows, height - row);
      std::byte* at = samples + static_cast<std::size_t>(height - row - count) * rowBytes;
      first[1] = row + 1;
      int anyUndefined = 0;
      fits_read_pixll(file, layout->datatype, first.data(), static_cast<LONGLONG>(count) * width, nulls, at, &anyUndefined, &own);
      ReverseRows(at, rowBytes, count, spare.data());
    }
    if (own != 0) {
      int none = 0;
      status.compare_exchange_strong(none, own);
    }
  }
};

}  // namespace

Outcome<PlaneFacts> DecodeTiles(int fd, int hdu, unsigned threads, PlaneSink& sink) {
  if (std::string problem = FitsLayoutProblem(fd); !problem.empty()) return Failure{problem};
  CfitsioHandle in;
  if (const int status = OpenHdu(fd, hdu, in); status != 0) return Failure{CfitsioFailure(status)};
  int status = 0;
  if (!fits_is_compressed_image(in.Get(), &status)) return Failure{"HDU " + std::to_string(hdu) + " holds no tile-compressed image"};
  int bitpix = 0, axes = 0;
  std::array<LONGLONG, kMostFitsAxes> size{};
  fits_get_img_type(in.Get(), &bitpix, &status);
  fits_get_img_dim(in.Get(), &axes, &status);
  fits_get_img_sizell(in.Get(), kMostFitsAxes, size.data(), &status);
  if (status != 0) return Failure{CfitsioFailure(status)};
  if (axes < 2 || !ImportSizeFits(size[0], size[1]))
    return Failure{"an image of " + std::to_string(size[0]) + " x " + std::to_string(axes > 1 ? size[1] : 1) + " pixels"};
  // Only the first plane of a cube: the reader reads no other.
  axes = 2;
  const std::int64_t pixels = size[0] * size[1];
  threads = std::clamp(threads, 1u, kMostThreads);
  // CFITSIO's buffers for the tiles in work: a tile may be the whole image, of 64-bit values.
  sink.Expect(pixels, pixels * std::abs(bitpix) / 8 + 2 * 8 * pixels);

  // CFITSIO makes the plain image in memory with its whole data unit, zero-filled: a frame's
  // size. It goes before the decoded plane is made, so that the two are never held at once.
  FitsSampleLayout layout;
  int equivalentType = 0;
  std::string header;
  {
    PlainHeader plain;
    if (const int made = plain.Make(in.Get(), bitpix, axes); made != 0) return Failure{CfitsioFailure(made)};
    fits_get_img_equivtype(plain.File(), &equivalentType, &status);
    if (status != 0) return Failure{CfitsioFailure(status)};
    layout = FitsLayoutOf(plain.File(), bitpix, equivalentType, false);
    header = plain.ImageCards(axes, size.data());
  }
  PlaneFacts facts;
  facts.type = layout.type;
  facts.width = static_cast<int>(size[0]);
  facts.height = static_cast<int>(size[1]);
  facts.scale = layout.scale;
  facts.zero = layout.zero;
  facts.blank = layout.blank;
  facts.kind = FitsKindOf(equivalentType);
  facts.header = std::move(header);
  facts.rowsFromBottom = true;

  // The undefined samples of a real image come as NaN, as the plain image holds them; those of
  // an integer one keep their blank value.
  double nanDouble = std::numeric_limits<double>::quiet_NaN();
  float nanFloat = std::numeric_limits<float>::quiet_NaN();
  RowBlocks blocks;
  blocks.layout = &layout;
  blocks.width = facts.width;
  blocks.height = facts.height;
  blocks.rowBytes = static_cast<std::size_t>(facts.width) * static_cast<std::size_t>(SampleBytes(facts.type));
  if (layout.nullsAsNaN || bitpix < 0) blocks.nulls = layout.datatype == TFLOAT ? static_cast<void*>(&nanFloat) : static_cast<void*>(&nanDouble);
  const long tileRows = std::max(1L, FitsKeyValue<long>(in.Get(), TLONG, "ZTILE2").value_or(1));
  const std::int64_t wanted = std::max<std::int64_t>(1, kBlockBytes / static_cast<std::int64_t>(blocks.rowBytes));
  blocks.blockRows = static_cast<int>(std::min<std::int64_t>((wanted + tileRows - 1) / tileRows * tileRows, facts.height));
  blocks.samples = sink.Samples(facts);

  // CFITSIO reads a file on several threads when each has a handle of its own.
  const unsigned helpers = fits_is_reentrant() ? std::min<unsigned>(threads, static_cast<unsigned>(blocks.Count())) - 1 : 0;
  std::vector<std::thread> workers;
  std::vector<CfitsioHandle> handles(helpers);
  for (unsigned i = 0; i < helpers; ++i) {
    if (OpenHdu(fd, hdu, handles[i]) != 0) break;
    try {
      workers.emplace_back([&blocks, file = handles[i].Get()] { blocks.Decode(file); });
    } catch (const std::system_error&) {
      break;  // no room for another thread's stack: the threads there are decode the rest
    }
  }
  blocks.Decode(in.Get());
  for (std::thread& worker : workers) worker.join();
  if (blocks.status != 0) return Failure{CfitsioFailure(blocks.status)};
  return facts;
}

Outcome<PlaneFacts> DecodeTilesMode(char** arguments, PlaneSink& sink) {
  char* hduEnd = nullptr;
  char* threadsEnd = nullptr;
  const long hdu = std::strtol(arguments[0], &hduEnd, 10);
  const long threads = std::strtol(arguments[1], &threadsEnd, 10);
  if (*hduEnd != '\0' || hdu < 2 || hdu > std::numeric_limits<int>::max()) return Failure{"no HDU of a tile-compressed image: " + std::string(arguments[0])};
  if (*threadsEnd != '\0' || threads < 1) return Failure{"no number of threads: " + std::string(arguments[1])};
  return DecodeTiles(STDIN_FILENO, static_cast<int>(hdu), static_cast<unsigned>(std::min<long>(threads, kMostThreads)), sink);
}
