#include "image/fits/fits_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "image/fits/fits_plane_reader.h"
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

// A gzip stream or another compressed stream (pkzip, compress, pack, LZH, bzip2), told by the
// first two bytes as CFITSIO tells them: such a file is the CFITSIO module's to inflate or to
// refuse.
bool StartsCompressedStream(int fd) {
  unsigned char start[2] = {};
  if (::pread(fd, start, sizeof start, 0) != static_cast<ssize_t>(sizeof start)) return false;
  const std::string_view first(reinterpret_cast<const char*>(start), 2);
  return first == "PK" || first == "BZ" || (start[0] == 0x1F && (start[1] == 0x8B || start[1] == 0x9D || start[1] == 0x1E || start[1] == 0xA0));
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

}  // namespace

Outcome<SamplePlane> ReadFitsFile(const std::string& path, const FitsHduChoice& choice) {
  const Descriptor file(OpenRetrying(path.c_str(), O_RDONLY));
  if (file.Get() < 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return Failure{"not a readable FITS file: " + ErrnoText(errno)};
  std::string error;
  if (StartsCompressedStream(file.Get())) {
    std::optional<SamplePlane> plane = ReadThroughFitsModule(path, choice, &error);
    if (!plane) return Failure{error};
    return std::move(*plane);
  }
  const Outcome<ChosenFitsHdu> chosen = FindFitsHdu(file.Get(), status.st_size, choice);
  if (!chosen) return Failure{chosen.reason()};
  Outcome<SamplePlane> plane = Failure{};
  if (chosen->hdu.tileCompressed) {
    std::optional<SamplePlane> read = ReadThroughFitsModule(path, FitsHduChoice{chosen->number, {}}, &error);
    if (!read) return Failure{error};
    plane = std::move(*read);
  } else {
    plane = ReadFitsPlane(file.Get(), *chosen);
    if (!plane) return Failure{"damaged FITS file: " + plane.reason()};
  }
  plane->hdu = chosen->number;
  plane->hduName = chosen->hdu.extname;
  plane->notes = NotesOf(*chosen);
  return plane;
}
