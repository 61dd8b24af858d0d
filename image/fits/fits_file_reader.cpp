#include "image/fits/fits_file_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "image/fits/fits_inflate.h"
#include "image/fits/fits_plane_reader.h"
#include "image/fits/fits_stream_kind.h"
#include "image/reader_modules.h"
#include "platform/posix_io.h"

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) CloseDescriptor(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// How the file at `fd` starts (plain when it is shorter than two bytes).
FitsStream StreamOf(int fd) {
  unsigned char start[2] = {};
  if (::pread(fd, start, sizeof start, 0) != static_cast<ssize_t>(sizeof start)) return FitsStream::Plain;
  return FitsStreamOf(start);
}

// The gzip stream at `fd` inflated into memory (its data units too, or only their places), or
// the reason it is not.
Outcome<int> Inflated(int fd, const FitsHduChoice& choice, InflatedData data = InflatedData::Kept) {
  const int inflated = ::memfd_create("korva-inflated-fits", MFD_CLOEXEC);
  if (inflated < 0) return Failure{"not enough memory to inflate it: " + ErrnoText(errno)};
  if (Outcome<void> done = InflateFitsFile(fd, inflated, choice, data); !done) {
    CloseDescriptor(inflated);
    return Failure{done.reason()};
  }
  if (StreamOf(inflated) != FitsStream::Plain) {
    CloseDescriptor(inflated);
    return Failure{"a compressed stream inside its gzip stream"};
  }
  return inflated;
}

// The notes of what the reader leaves unread or out.
std::vector<std::string> NotesOf(const ChosenFitsHdu& chosen) {
  std::vector<std::string> notes;
  const std::string read = FitsHduName(chosen.number, chosen.hdu.extname);
  if (chosen.imageHdus > 1)
    notes.push_back("the file holds " + std::to_string(chosen.imageHdus) + " images; " + read +
                    " is read (--hdu chooses another)");
  const std::vector<std::int64_t>& axes = chosen.hdu.ImageAxes();
  std::int64_t planes = 1;
  for (std::size_t axis = 2; axis < axes.size(); ++axis) planes = axes[axis] > 0 && planes <= INT64_MAX / axes[axis] ? planes * axes[axis] : planes;
  if (planes > 1) notes.push_back(read + " is a cube of " + std::to_string(planes) + " planes; only its first is read");
  for (const std::string& warning : chosen.header.Warnings()) notes.push_back(read + ": " + warning);
  return notes;
}

// The HDU is named where there was one to choose (an image of a file of several, or one after the
// primary HDU), and the notes of what was left unread.
void NameHdu(const ChosenFitsHdu& chosen, SamplePlane* plane) {
  if (chosen.number != 0 || chosen.imageHdus > 1) {
    plane->hdu = chosen.number;
    plane->hduName = chosen.hdu.extname;
  }
  plane->notes = NotesOf(chosen);
}

// A FITS file's plane read a block of rows at a time, through one buffer of a block: from the
// plain file itself, or inflated from its gzip stream anew for each pass (`inflated` holding
// the headers of the stream, its data units left as holes).
class FitsFileRows final : public SampleRowBlocks {
 public:
  FitsFileRows(std::unique_ptr<Descriptor> file, std::unique_ptr<Descriptor> inflated, FitsRowBlocks blocks,
               const ChosenFitsHdu& chosen)
      : file_(std::move(file)), inflated_(std::move(inflated)), blocks_(std::move(blocks)), form_(blocks_.Form()),
        dataOffset_(chosen.dataOffset) {
    NameHdu(chosen, &form_);
  }

  const SamplePlane& Form() const override { return form_; }

  Outcome<void> ForEachBlock(const std::function<void(const SampleView& rows, int top)>& visit) override {
    std::unique_ptr<InflatedFitsBytes> stream;
    if (inflated_) {
      Outcome<std::unique_ptr<InflatedFitsBytes>> opened = InflatedFitsBytes::From(file_->Get(), dataOffset_);
      if (!opened) return Failure{"damaged FITS file: " + opened.reason()};
      stream = std::move(*opened);
    }
    const auto inflate = [&](std::byte* stored, std::size_t bytes) { return stream->Take(stored, bytes); };
    std::vector<std::byte>& rows = ThreadBlockBytes(ThreadBlock::Rows);
    rows.resize(static_cast<std::size_t>(blocks_.BlockRows()) * blocks_.PlaneRowBytes());
    for (blocks_.Restart(); !blocks_.Done();) {
      const int top = blocks_.NextTop(), count = blocks_.NextRows();
      const Outcome<void> read = stream ? blocks_.TakeNext(inflate, rows.data()) : blocks_.ReadNext(rows.data());
      if (!read) return Failure{"damaged FITS file: " + read.reason()};
      visit(blocks_.ViewOf(rows.data(), count), top);
    }
    return {};
  }

 private:
  std::unique_ptr<Descriptor> file_, inflated_;
  FitsRowBlocks blocks_;
  SamplePlane form_;
  std::int64_t dataOffset_;
};

}  // namespace

Outcome<SamplePlane> ReadFitsFile(const std::string& path, const FitsHduChoice& choice) {
  const Descriptor file(OpenRetrying(path.c_str(), O_RDONLY));
  if (file.Get() < 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  const FitsStream stream = StreamOf(file.Get());
  if (stream == FitsStream::OtherCompressed) return Failure{"a compressed file of a kind the import does not inflate (only gzip)"};
  std::optional<Descriptor> inflated;
  if (stream == FitsStream::Gzip) {
    const Outcome<int> bytes = Inflated(file.Get(), choice);
    if (!bytes) return Failure{bytes.reason()};
    inflated.emplace(*bytes);
    if (::fstat(*bytes, &status) != 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  }
  const int source = inflated ? inflated->Get() : file.Get();
  const Outcome<ChosenFitsHdu> chosen = FindFitsHdu(source, status.st_size, choice);
  if (!chosen) return Failure{chosen.reason()};
  Outcome<SamplePlane> plane = Failure{};
  if (chosen->hdu.tileCompressed) {
    // The inflated bytes are handed over as a file of their own.
    const std::string bytes = inflated ? "/proc/self/fd/" + std::to_string(source) : path;
    Outcome<SamplePlane> read = ReadThroughFitsModule(bytes, FitsHduChoice{chosen->number, {}});
    if (!read) return read;
    // The header of the image in the tiles, as CFITSIO gives it, is checked as every other.
    const Outcome<CheckedFitsHeader> header = CheckFitsHeaderCards(read->header);
    if (!header) return Failure{"damaged FITS file: " + FitsHduName(chosen->number, "") + ": " + header.reason()};
    read->header = header->Text();
    plane = std::move(*read);
  } else {
    plane = ReadFitsPlane(source, *chosen);
    if (!plane) return Failure{"damaged FITS file: " + plane.reason()};
  }
  NameHdu(*chosen, &*plane);
  return plane;
}

Outcome<std::unique_ptr<SampleRowBlocks>> OpenFitsRowBlocks(const std::string& path, const FitsHduChoice& choice) {
  auto file = std::make_unique<Descriptor>(OpenRetrying(path.c_str(), O_RDONLY));
  if (file->Get() < 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  struct stat status {};
  if (::fstat(file->Get(), &status) != 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  const FitsStream stream = StreamOf(file->Get());
  if (stream == FitsStream::OtherCompressed) return Failure{"a compressed file of another kind than gzip"};
  // A gzip stream is inflated once, its headers kept and its data units only counted, so that
  // every header is checked as the plain file's are before a pass reads the data again.
  std::unique_ptr<Descriptor> inflated;
  if (stream == FitsStream::Gzip) {
    const Outcome<int> headers = Inflated(file->Get(), choice, InflatedData::Skipped);
    if (!headers) return Failure{headers.reason()};
    inflated = std::make_unique<Descriptor>(*headers);
    if (::fstat(*headers, &status) != 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  }
  const int headers = inflated ? inflated->Get() : file->Get();
  const Outcome<ChosenFitsHdu> chosen = FindFitsHdu(headers, status.st_size, choice);
  if (!chosen) return Failure{chosen.reason()};
  if (chosen->hdu.tileCompressed) return Failure{"a tile-compressed image"};
  Outcome<FitsRowBlocks> blocks = FitsRowBlocks::Open(headers, *chosen);
  if (!blocks) return Failure{blocks.reason()};
  return std::unique_ptr<SampleRowBlocks>(new FitsFileRows(std::move(file), std::move(inflated), std::move(*blocks), *chosen));
}
