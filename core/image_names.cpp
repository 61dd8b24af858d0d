#include "core/image_names.h"

#include <algorithm>
#include <cstddef>

#include "platform/directory.h"

namespace {

constexpr std::size_t kNameLength = 20;
// A name too long or not valid keeps this many bytes of its stem before the hash.
constexpr std::size_t kKeptStemBytes = 14;

constexpr std::string_view kImageExtensions[] = {".fits.gz", ".fits", ".fit", ".fts", ".jp2", ".j2k",
                                                 ".tiff",    ".tif",  ".png", ".jpg", ".jpeg", ".pgm",
                                                 ".ppm",     ".webp", ".vls", ".pcx"};

char Capital(char c) { return 'a' <= c && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsNameCharacter(char c) { return ' ' <= c && c <= '~' && !('a' <= c && c <= 'z') && c != '.' && c != '/' && c != '*' && c != '?'; }

std::string_view StemOf(std::string_view fileName) {
  for (std::string_view extension : kImageExtensions)
    // A file named by its extension alone has the empty stem, which names no image.
    if (EndsWithIgnoringCase(fileName, extension) || EqualIgnoringCase(fileName, extension))
      return fileName.substr(0, fileName.size() - extension.size());
  return fileName;
}

}  // namespace

std::string ImageNameOf(std::string_view text) {
  std::string_view name = text.substr(0, kNameLength);
  return std::string(name.substr(0, name.find('.')));
}

bool IsValidImageName(std::string_view name) {
  return !name.empty() && name.size() <= kNameLength && std::all_of(name.begin(), name.end(), IsNameCharacter);
}

std::uint32_t Fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 0x811C9DC5u;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x01000193u;
  return hash;
}

std::string TypedImageNameOf(std::string_view fileName) {
  const std::string_view stem = StemOf(fileName);
  std::string name(stem);
  std::transform(name.begin(), name.end(), name.begin(), Capital);
  if (stem.empty() || IsValidImageName(name)) return name;
  name.resize(std::min(name.size(), kKeptStemBytes));
  std::replace_if(name.begin(), name.end(), [](char c) { return !IsNameCharacter(c); }, '_');
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const std::uint32_t hash = Fnv1a32(stem) & 0xFFFFFu;
  name += '_';
  for (int shift = 16; shift >= 0; shift -= 4) name += kHexDigits[(hash >> shift) & 0xFu];
  return name;
}

std::string ResultFileNameOf(std::string_view imageName) {
  return (std::string(imageName) + ".DAT").substr(0, kNameLength);
}

bool IsResultFileName(std::string_view fileName) {
  const std::string imageName = ImageNameOf(fileName);
  return !imageName.empty() && EqualIgnoringCase(ResultFileNameOf(imageName), fileName);
}

std::string ResultFileRefusal(std::string_view fileName) {
  return "a result file, not an image; its image is " + ImageNameOf(fileName) + ".VLS";
}
