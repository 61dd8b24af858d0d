/*
 * Builds the output file in the order samples, kind, header, trailer. Expect has to come first,
 * because Samples refuses while no decoding limits are set. Samples then sizes and maps the file,
 * and the decoder writes straight into the mapping. Finish adds the rest behind it by offset, with
 * the trailer last so that a reader can find it from the file's end.
 */
#include "image/decoder/plane_output.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "image/decoder/decoded_plane_format.h"
#include "image/decoder/decoder_limits.h"

namespace {

// Room for the texts behind the samples: the kind, and a FITS header of the most blocks a
// reader takes (36 cards of 80 bytes a block).
constexpr std::int64_t kTextRoom = std::int64_t{32} << 20;

bool WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, bytes, size, offset);
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, since trying it again could loop for ever.
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
    offset += put;
  }
  return true;
}

}  // namespace

PlaneOutput::~PlaneOutput() {
  if (samples_ != nullptr) ::munmap(samples_, sampleBytes_);
}

void PlaneOutput::Expect(std::int64_t pixels, std::int64_t memoryBytes) {
  SetDecodingLimits(pixels, memoryBytes, memoryBytes + kTextRoom);
}

void PlaneOutput::OutOfMemory() { EndOutOfMemory(); }

std::byte* PlaneOutput::Samples(const PlaneFacts& facts) {
  if (!DecodingLimitsSet() || samples_ != nullptr) EndRefused("the decoder asked for its output out of turn");
  sampleBytes_ = facts.SampleBytes();
  // The file gets its full size before it is mapped: touching a mapped page beyond the file's end
  // raises SIGBUS.
  if (::ftruncate(fd_, static_cast<off_t>(sampleBytes_)) != 0) {
    if (errno == EFBIG || errno == ENOMEM || errno == ENOSPC) throw std::bad_alloc();
    EndRefused("the decoder's output cannot be made");
  }
  // Only a shared mapping carries the samples into the caller's file.
  void* mapped = ::mmap(nullptr, sampleBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (mapped == MAP_FAILED) {
    if (errno == ENOMEM) throw std::bad_alloc();
    EndRefused("the decoder's output cannot be mapped");
  }
  samples_ = static_cast<std::byte*>(mapped);
  return samples_;
}

bool PlaneOutput::Finish(const PlaneFacts& facts) {
  // The facts may not change size after Samples: 100 x 50 samples of 2 bytes must still give 10000
  // bytes here.
  if (samples_ == nullptr || facts.SampleBytes() != sampleBytes_) return false;
  DecodedPlaneTrailer trailer;
  trailer.sampleBytes = sampleBytes_;
  trailer.kindBytes = facts.kind.size();
  trailer.headerBytes = facts.header.size();
  trailer.width = facts.width;
  trailer.height = facts.height;
  trailer.scale = facts.scale;
  trailer.zero = facts.zero;
  trailer.blank = facts.blank.value_or(0);
  trailer.hasBlank = facts.blank.has_value();
  trailer.type = static_cast<std::uint8_t>(facts.type);
  trailer.rowsFromBottom = facts.rowsFromBottom;
  // With 10000 sample bytes, a kind of 4 and a header of 2880, the texts start at 10000 and 10004
  // and the trailer at 12884.
  off_t at = static_cast<off_t>(sampleBytes_);
  if (!WriteAt(fd_, facts.kind.data(), facts.kind.size(), at)) return false;
  at += static_cast<off_t>(facts.kind.size());
  if (!WriteAt(fd_, facts.header.data(), facts.header.size(), at)) return false;
  at += static_cast<off_t>(facts.header.size());
  return WriteAt(fd_, &trailer, sizeof trailer, at);
}
