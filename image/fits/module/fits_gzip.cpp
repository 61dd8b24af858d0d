#include "image/fits/module/fits_gzip.h"

#include <fitsio.h>
#include <zlib.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "image/fits/cfitsio/fits_header_view.h"
#include "image/image_limits.h"
#include "platform/posix_io.h"

namespace {

constexpr std::size_t kInputPiece = 1 << 16;
constexpr std::size_t kOutputPiece = 1 << 16;

// Inflates a gzip stream (one member or several in a row) on demand.
class Inflater {
 public:
  explicit Inflater(int source) : source_(source), input_(kInputPiece) {
    stream_.zalloc = Z_NULL;
    stream_.zfree = Z_NULL;
    stream_.opaque = Z_NULL;
    ready_ = inflateInit2(&stream_, 15 + 16) == Z_OK;
  }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates up to `size` bytes into `data`; answers how many came (fewer only when the stream
  // ended), or -1 with `error_` set.
  std::int64_t Take(unsigned char* data, std::size_t size) {
    if (!ready_) return Fail("not enough memory to inflate it");
    stream_.next_out = data;
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out > 0 && !ended_) {
      if (stream_.avail_in == 0 && !Refill()) return -1;
      if (stream_.avail_in == 0) {
        ended_ = true;  // the file ends, inside a member or after one
        break;
      }
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        // Another member may follow, as `cat a.gz b.gz` makes.
        if (stream_.avail_in == 0 && !Refill()) return -1;
        if (stream_.avail_in == 0 || inflateReset(&stream_) != Z_OK) ended_ = true;
      } else if (result == Z_MEM_ERROR) {
        return Fail("not enough memory to inflate it");
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        return Fail(std::string("a damaged gzip stream (") + (stream_.msg != nullptr ? stream_.msg : "no reason") + ")");
      }
    }
    return static_cast<std::int64_t>(size - stream_.avail_out);
  }
  const std::string& Error() const { return error_; }

 private:
  bool Refill() {
    for (;;) {
      const ssize_t got = ::read(source_, input_.data(), input_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Fail("its gzip stream cannot be read");
        return false;
      }
      stream_.next_in = input_.data();
      stream_.avail_in = static_cast<uInt>(got);
      return true;
    }
  }
  std::int64_t Fail(std::string reason) {
    error_ = std::move(reason);
    return -1;
  }

  int source_;
  std::vector<unsigned char> input_;
  z_stream stream_{};
  bool ready_ = false, ended_ = false;
  std::string error_;
};

// True when the HDU holds the image the reader takes: two axes or more, neither of them empty.
bool HoldsReadImage(const FitsHeaderView& view) {
  fitsfile* file = view.File();
  const bool compressed = view.TileCompressed();
  if (view.Kind() != IMAGE_HDU && !compressed) return false;
  int status = 0, axes = 0;
  long first = 0, second = 0;
  fits_read_key(file, TINT, compressed ? "ZNAXIS" : "NAXIS", &axes, nullptr, &status);
  fits_read_key(file, TLONG, compressed ? "ZNAXIS1" : "NAXIS1", &first, nullptr, &status);
  fits_read_key(file, TLONG, compressed ? "ZNAXIS2" : "NAXIS2", &second, nullptr, &status);
  fits_clear_errmsg();
  return status == 0 && axes >= 2 && first != 0 && second != 0;
}

// Why the HDU's data unit may not be inflated; empty when it may.
std::string DataProblem(const FitsHeaderView& view, std::int64_t inflatedData) {
  if (view.Kind() == IMAGE_HDU) {
    int status = 0, axes = 0;
    LONGLONG size[2] = {};
    fits_get_img_dim(view.File(), &axes, &status);
    if (axes >= 2 && fits_get_img_sizell(view.File(), 2, size, &status) == 0 && size[0] != 0 && size[1] != 0 &&
        !ImportSizeFits(size[0], size[1]))
      return "the image of " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + " pixels is too large";
    fits_clear_errmsg();
  }
  if (view.DataBytes() > kLargestInflatedData - inflatedData)
    return "its gzip stream declares " + std::to_string(inflatedData + view.DataBytes()) +
           " bytes of data, more than the import takes (" + std::to_string(kLargestInflatedData) + ")";
  return {};
}

}  // namespace

bool StartsGzipStream(const unsigned char* start, std::size_t size) {
  return size >= 2 && start[0] == 0x1F && start[1] == 0x8B;
}

std::string InflateFitsStream(int source, int target) {
  Inflater inflater(source);
  std::vector<unsigned char> piece(kOutputPiece);
  std::int64_t inflatedData = 0;
  bool passedImage = false;
  for (bool primary = true;; primary = false) {
    // The header, block by block up to its END card.
    std::string header;
    unsigned char block[kFitsBlockBytes];
    bool ended = false;
    while (!ended && header.size() < static_cast<std::size_t>(kLargestFitsHeaderBlocks * kFitsBlockBytes)) {
      const std::int64_t got = inflater.Take(block, sizeof block);
      if (got < 0) return inflater.Error();
      header.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(got));
      if (got < kFitsBlockBytes) break;
      // What follows the last HDU is no header; CFITSIO goes no further than its first block.
      if (header.size() == kFitsBlockBytes && !StartsHeader(header, primary)) break;
      ended = BlockEndsHeader(reinterpret_cast<const char*>(block));
    }
    if (const int failure = WriteAll(target, header.data(), header.size()); failure != 0)
      return "the inflated file cannot be kept: " + ErrnoText(failure);
    if (!ended) return {};
    if (std::string card = CardCfitsioMisreads(header); !card.empty()) return "the card " + card;
    std::string unreadable;
    const std::unique_ptr<FitsHeaderView> view = FitsHeaderView::Open(header, primary, &unreadable);
    if (!view) return {};
    // Past the image the reader takes, the rest is inflated only as far as the limit allows, so
    // that CFITSIO sees the HDUs it would see in the plain file.
    if (std::string problem = passedImage ? std::string() : DataProblem(*view, inflatedData); !problem.empty()) return problem;
    if (view->DataBytes() > kLargestInflatedData - inflatedData) return {};
    inflatedData += view->DataBytes();
    for (std::int64_t left = view->DataBytes(); left > 0;) {
      const std::int64_t got = inflater.Take(piece.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kOutputPiece)));
      if (got < 0) return inflater.Error();
      if (const int failure = WriteAll(target, piece.data(), static_cast<std::size_t>(got)); failure != 0)
        return "the inflated file cannot be kept: " + ErrnoText(failure);
      if (got == 0) return {};
      left -= got;
    }
    passedImage = passedImage || HoldsReadImage(*view);
  }
}
