#include "image/fits/fits_inflate.h"

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "image/image_limits.h"
#include "platform/posix_io.h"

namespace {

constexpr std::size_t kInputPiece = 1 << 16;
constexpr std::size_t kOutputPiece = 1 << 16;
constexpr std::size_t kLargestHeaderBytes = 10000 * kFitsBlock;

}  // namespace

// Inflates a gzip stream (one member or several in a row, as `cat a.gz b.gz` makes) on demand.
class InflatedFitsBytes::Inflater {
 public:
  explicit Inflater(int source) : source_(source), input_(kInputPiece) { ready_ = inflateInit2(&stream_, 15 + 16) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates up to `size` bytes into `data`; answers how many came (fewer only when the stream
  // ended), or a failure.
  Outcome<std::size_t> Take(unsigned char* data, std::size_t size) {
    if (!ready_) return Failure{"not enough memory to inflate it"};
    stream_.next_out = data;
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out > 0 && !ended_) {
      if (stream_.avail_in == 0) {
        if (Outcome<void> refilled = Refill(); !refilled) return Failure{refilled.reason()};
        if (stream_.avail_in == 0) {
          ended_ = true;  // the file ends, inside a member or after one
          break;
        }
      }
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        if (stream_.avail_in == 0) {
          if (Outcome<void> refilled = Refill(); !refilled) return Failure{refilled.reason()};
        }
        if (stream_.avail_in == 0 || inflateReset(&stream_) != Z_OK) ended_ = true;
      } else if (result == Z_MEM_ERROR) {
        return Failure{"not enough memory to inflate it"};
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        return Failure{std::string("a damaged gzip stream (") + (stream_.msg != nullptr ? stream_.msg : "no reason") + ")"};
      }
    }
    return size - stream_.avail_out;
  }

 private:
  Outcome<void> Refill() {
    for (;;) {
      const ssize_t got = ::read(source_, input_.data(), input_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Failure{"its gzip stream cannot be read"};
      stream_.next_in = input_.data();
      stream_.avail_in = static_cast<uInt>(got);
      return {};
    }
  }

  int source_;
  std::vector<unsigned char> input_;
  z_stream stream_{};
  bool ready_ = false, ended_ = false;
};

namespace {

using Inflater = InflatedFitsBytes::Inflater;

Outcome<void> Keep(int target, const void* data, std::size_t size) {
  if (const int failure = WriteAll(target, data, size); failure != 0)
    return Failure{"the inflated file cannot be kept: " + ErrnoText(failure)};
  return {};
}

// Why the HDU's data unit may not be inflated; nothing when it may.
Outcome<void> DataProblem(const FitsHdu& hdu, std::int64_t inflatedData) {
  if (hdu.HoldsImage() && !hdu.tileCompressed && !ImportSizeFits(hdu.axes[0], hdu.axes[1]))
    return Failure{"the image of " + std::to_string(hdu.axes[0]) + " x " + std::to_string(hdu.axes[1]) + " pixels is too large"};
  if (hdu.PaddedDataBytes() > kLargestInflatedFitsData - inflatedData)
    return Failure{"its gzip stream declares " + std::to_string(inflatedData + hdu.PaddedDataBytes()) +
                   " bytes of data, more than the import takes (" + std::to_string(kLargestInflatedFitsData) + ")"};
  return {};
}

// The data unit's inflated bytes at their place in the inflated file, or only their place.
Outcome<void> KeepData(int target, const void* data, std::size_t size, InflatedData kept) {
  if (kept == InflatedData::Kept) return Keep(target, data, size);
  if (::lseek(target, static_cast<off_t>(size), SEEK_CUR) < 0) return Failure{"the inflated file cannot be kept: " + ErrnoText(errno)};
  return {};
}

Outcome<void> InflateInto(int source, int target, const FitsHduChoice& choice, InflatedData kept) {
  Inflater inflater(source);
  std::vector<unsigned char> piece(kOutputPiece);
  std::int64_t inflatedData = 0;
  bool passedChosen = false;
  for (int number = 0;; ++number) {
    // The header, block by block up to its END card.
    std::string header;
    unsigned char block[kFitsBlock];
    bool ended = false;
    while (!ended && header.size() < kLargestHeaderBytes) {
      const Outcome<std::size_t> got = inflater.Take(block, sizeof block);
      if (!got) return Failure{got.reason()};
      header.append(reinterpret_cast<const char*>(block), *got);
      if (*got < kFitsBlock) break;
      // What follows the last HDU is no header; the reader looks no further than its first block.
      if (header.size() == kFitsBlock && header.compare(0, number == 0 ? 6 : 8, number == 0 ? "SIMPLE" : "XTENSION") != 0) break;
      for (std::size_t card = 0; card < kFitsBlock && !ended; card += kFitsCard)
        ended = std::string_view(reinterpret_cast<const char*>(block) + card, 8) == "END     ";
    }
    if (Outcome<void> kept = Keep(target, header.data(), header.size()); !kept) return kept;
    if (!ended) return {};
    const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(header);
    if (!checked) return {};
    const Outcome<FitsHdu> hdu = ReadFitsHdu(*checked, number == 0);
    if (!hdu) return {};
    // Past the HDU the reader takes, the rest is inflated only as far as the limit allows, so
    // that the reader sees the HDUs it would see in the plain file.
    if (!passedChosen) {
      if (Outcome<void> problem = DataProblem(*hdu, inflatedData); !problem) return problem;
    }
    if (hdu->PaddedDataBytes() > kLargestInflatedFitsData - inflatedData) return {};
    inflatedData += hdu->PaddedDataBytes();
    for (std::int64_t left = hdu->PaddedDataBytes(); left > 0;) {
      const Outcome<std::size_t> got = inflater.Take(piece.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kOutputPiece)));
      if (!got) return Failure{got.reason()};
      if (Outcome<void> written = KeepData(target, piece.data(), *got, kept); !written) return written;
      if (*got == 0) return {};
      left -= static_cast<std::int64_t>(*got);
    }
    passedChosen = passedChosen || choice.Picks(number, *hdu);
  }
}

}  // namespace

Outcome<void> InflateFitsFile(int source, int target, const FitsHduChoice& choice, InflatedData data) {
  Outcome<void> inflated = InflateInto(source, target, choice, data);
  // The holes of skipped data units at the end make the file as long as the inflated stream.
  if (inflated && data == InflatedData::Skipped) {
    const off_t end = ::lseek(target, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(target, end) != 0) return Failure{"the inflated file cannot be kept: " + ErrnoText(errno)};
  }
  return inflated;
}

InflatedFitsBytes::InflatedFitsBytes(std::unique_ptr<Inflater> inflater) : inflater_(std::move(inflater)) {}
InflatedFitsBytes::~InflatedFitsBytes() = default;

Outcome<std::unique_ptr<InflatedFitsBytes>> InflatedFitsBytes::From(int source, std::int64_t offset) {
  if (::lseek(source, 0, SEEK_SET) != 0) return Failure{"its gzip stream cannot be read again: " + ErrnoText(errno)};
  std::unique_ptr<InflatedFitsBytes> bytes(new InflatedFitsBytes(std::make_unique<Inflater>(source)));
  std::vector<std::byte> skipped(kOutputPiece);
  for (std::int64_t left = offset; left > 0;) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, kOutputPiece));
    if (Outcome<void> taken = bytes->Take(skipped.data(), piece); !taken) return Failure{taken.reason()};
    left -= static_cast<std::int64_t>(piece);
  }
  return bytes;
}

Outcome<void> InflatedFitsBytes::Take(std::byte* data, std::size_t size) {
  const Outcome<std::size_t> got = inflater_->Take(reinterpret_cast<unsigned char*>(data), size);
  if (!got) return Failure{got.reason()};
  if (*got < size) return Failure{"its data unit ends before the image does"};
  return {};
}
