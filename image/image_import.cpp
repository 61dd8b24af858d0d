#include "image/image_import.h"
#include "image/jp2_fits_header.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "core/image_kinds.h"
#include "image/fits/fits_file_reader.h"
#include "image/grey_mapping.h"
#include "image/image_store.h"
#include "image/pcx_decode.h"
#include "image/png_reader.h"
#include "image/reader_modules.h"
#include "image/store_image_file.h"
#include "platform/directory.h"
#include "platform/posix_io.h"
#include "platform/whole_file.h"

namespace {

// The cast comes before the product, so the multiplication is done in std::size_t. The result is
// the 261120 bytes (512 x 510) that the message for a short .VLS file names.
constexpr std::size_t kVlsBytes = static_cast<std::size_t>(kQuadrantCount) * kQuadrantBytes;

enum class FileKind { Vls, Pcx, Fits, Png, Other };

// The first bytes of the file, enough to tell a FITS or a PNG file.
std::vector<std::uint8_t> FileStart(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> start(16);
  file.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
  // Cut to what was really read: a 5-byte file gives 5 bytes, and one that could not be opened
  // gives none, so the callers must check the size before comparing.
  start.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return start;
}

// Which reader reads the file: told by its name's extension, otherwise by its first bytes.
FileKind ReaderKindOf(const std::string& path) {
  const std::optional<ImageExtension> extension = ImageExtensionOf(std::filesystem::path(path).filename().string());
  if (extension && extension->kind == ImageKind::Vls) return FileKind::Vls;
  if (extension && extension->kind == ImageKind::Pcx) return FileKind::Pcx;
  if (extension && extension->kind == ImageKind::Fits) return FileKind::Fits;
  // A FITS file of another name is known by its first keyword.
  static constexpr std::string_view kFitsStart = "SIMPLE  =";
  const std::vector<std::uint8_t> start = FileStart(path);
  if (start.size() >= kFitsStart.size() && std::equal(kFitsStart.begin(), kFitsStart.end(), start.begin())) return FileKind::Fits;
  if (StartsAsPng(start.data(), start.size())) return FileKind::Png;
  return FileKind::Other;
}

// The whole file.
Outcome<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes).empty()) return Failure{"cannot be read"};
  return bytes;
}

// Gives decoded 8-bit pictures the same form as the other formats' samples. The copy takes its
// length from the picture, so `pixels` must hold exactly width x height bytes.
SamplePlane EightBitPlane(const GreyImage& picture, std::string kind) {
  SamplePlane plane = SamplePlane::Zeroed(SampleType::U8, picture.width, picture.height, std::move(kind));
  std::memcpy(plane.samples.data(), picture.pixels.data(), picture.pixels.size());
  return plane;
}

// The samples of the file, of whatever kind it is.
Outcome<SamplePlane> ReadSamples(const std::string& path, const FitsHduChoice& hdu) {
  switch (ReaderKindOf(path)) {
    case FileKind::Vls: {
      const Outcome<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
      if (!bytes) return Failure{bytes.reason()};
      if (bytes->size() < kVlsBytes)
        return Failure{"a .VLS file of " + std::to_string(bytes->size()) + " bytes, shorter than the 261120 of an image"};
      return EightBitPlane(StoreImageOfVls(*bytes), "8-bit .VLS");
    }
    case FileKind::Pcx: {
      const Outcome<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
      if (!bytes) return Failure{bytes.reason()};
      const Outcome<GreyImage> picture = DecodePcxFile(*bytes);
      if (!picture) return Failure{picture.reason()};
      return EightBitPlane(*picture, "8-bit PCX");
    }
    case FileKind::Fits: return ReadFitsFile(path, hdu);
    case FileKind::Png: return ReadPng(path);
    case FileKind::Other: {
      Outcome<SamplePlane> plane = ReadThroughImageDecoder(path);
      // A JPEG 2000 frame of a solar archive carries its FITS header, and with it the FITS
      // numbering of its rows: its first row is the header's top row, NAXIS2.
      if (plane && plane->header.empty()) {
        plane->header = FitsCardsOfJp2File(path);
        if (!plane->header.empty()) plane->rowsFromBottom = true;
      }
      return plane;
    }
  }
  return Failure{"not an image of a kind the import reads"};
}

// Why the path is no file to read, or empty when it is a regular file with bytes in it. Only
// regular files are opened, so that a named pipe never holds the reader.
std::string EntryProblem(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file passes and is judged by its target.
  if (::stat(path.c_str(), &status) != 0) return ErrnoText(errno);
  if (S_ISDIR(status.st_mode)) return "is a directory";
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (status.st_size == 0) return "an empty file";
  return {};
}

}  // namespace

Outcome<SamplePlane> ReadSourceImage(const std::string& path, const FitsHduChoice& hdu) {
  if (const std::string problem = EntryProblem(path); !problem.empty()) return Failure{path + ": " + problem};
  Outcome<SamplePlane> plane = ReadSamples(path, hdu);
  if (!plane) return Failure{path + ": " + plane.reason()};
  return plane;
}

std::unique_ptr<SampleRowBlocks> OpenImageRowBlocks(const std::string& path, const FitsHduChoice& hdu) {
  if (!EntryProblem(path).empty() || ReaderKindOf(path) != FileKind::Fits) return nullptr;
  Outcome<std::unique_ptr<SampleRowBlocks>> blocks = OpenFitsRowBlocks(path, hdu);
  return blocks ? std::move(*blocks) : nullptr;
}

namespace {

// The plane of the file, unless the mapping is unsound or the file cannot be read.
Outcome<SamplePlane> ReadMappable(const std::string& path, const GreyMapping& mapping, const FitsHduChoice& hdu) {
  if (std::string problem = MappingProblem(mapping); !problem.empty()) return Failure{path + ": " + problem};
  return ReadSourceImage(path, hdu);
}

std::string SizeText(const SamplePlane& plane) {
  return std::to_string(plane.width) + " x " + std::to_string(plane.height) + " " + plane.kind;
}

Outcome<ImportedImage> ReadMapped(const std::string& path, const GreyMapping& mapping, const FitsHduChoice& hdu,
                                  bool keepPlane) {
  Outcome<SamplePlane> source = ReadMappable(path, mapping, hdu);
  if (!source) return Failure{source.reason()};
  MappedGrey mapped = MapToGrey(*source, mapping);
  mapped.grey.rowsFromBottom = source->rowsFromBottom;
  ImportedImage image{std::move(mapped.grey), SizeText(*source) + ", " + mapped.mapping, mapped.undefined, std::nullopt};
  if (keepPlane) image.plane = std::move(*source);
  return image;
}

}  // namespace

Outcome<ImportedImage> ReadGreyImage(const std::string& path, const GreyMapping& mapping, const FitsHduChoice& hdu) {
  return ReadMapped(path, mapping, hdu, false);
}

Outcome<ImportedImage> ReadMeasuredImage(const std::string& path, const GreyMapping& mapping, const FitsHduChoice& hdu) {
  return ReadMapped(path, mapping, hdu, true);
}

Outcome<StoreImport> ReadStoreImage(const std::string& path, const GreyMapping& mapping, const StorePlacement& placement,
                                    const FitsHduChoice& hdu) {
  const Outcome<SamplePlane> source = ReadMappable(path, mapping, hdu);
  if (!source) return Failure{source.reason()};
  const SamplePlane& plane = *source;
  const PlaneLevels levels(plane, mapping);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(plane.width));
  Outcome<StoreImage> fitted = FitRowsToStore({plane.width, plane.height, plane.rowsFromBottom}, placement, [&](int y) {
    levels.MapRow(y, row.data());
    return row.data();
  });
  if (!fitted) return Failure{path + ": " + fitted.reason()};
  return StoreImport{std::move(*fitted), SizeText(plane) + ", " + levels.Text(), levels.Undefined(), plane.notes};
}

namespace {

// Of the folder's entries, the image file of the name with one of the import's extensions, in
// their order. A name with a pattern character stands for no such file.
std::optional<std::string> MatchImportFile(const std::vector<std::string>& entries, const std::string& name) {
  if (name.empty() || name.find_first_of("/*?") != std::string::npos) return std::nullopt;
  for (const ImageExtension& entry : kImageExtensions)
    if (IsImportedKind(entry.kind))
      if (std::optional<std::string> found = MatchIgnoringCase(entries, name + std::string(entry.extension))) return found;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindImportFile(const std::string& directory, const std::string& name) {
  return MatchImportFile(EntryNamesIn(directory), name);
}

std::optional<std::string> FindImageFile(const std::string& directory, const std::string& nameOrPath) {
  if (nameOrPath.empty()) return std::nullopt;
  const std::filesystem::path base = directory.empty() ? "." : directory;
  const std::filesystem::path given = std::filesystem::path(nameOrPath).is_absolute() ? std::filesystem::path(nameOrPath) : base / nameOrPath;
  // A word names an image as N takes it: its store and its images come before a file of the word
  // itself (which may be the image's result file, named NAME.DAT cut to 20 characters).
  const bool word = nameOrPath.find_first_of("./") == std::string::npos;
  std::error_code failure;
  if (!word && std::filesystem::is_regular_file(given, failure)) return given.string();
  if (nameOrPath.find('/') != std::string::npos) return std::nullopt;
  const std::vector<std::string> entries = EntryNamesIn(base.string());
  for (const char* extension : {".VLS", ".PCX"})
    if (std::optional<std::string> found = MatchIgnoringCase(entries, nameOrPath + extension)) return (base / *found).string();
  if (std::optional<std::string> found = MatchImportFile(entries, nameOrPath)) return (base / *found).string();
  if (word && std::filesystem::is_regular_file(given, failure)) return given.string();
  return std::nullopt;
}
