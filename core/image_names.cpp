#include "core/image_names.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/image_kinds.h"
#include "core/imported_name.h"

#include "platform/directory.h"

namespace {

// A name too long or not valid keeps this many bytes of its stem before the hash.
constexpr std::size_t kKeptStemBytes = 14;

// The window's own rule for a stem that is no valid name: its first 14 bytes, '_', and five hex
// digits of the low 20 bits of the stem's FNV-1a 32-bit hash; 20 characters.
std::string TypedNameOfStem(std::string_view stem) {
  std::string name = InCapitals(stem);
  if (stem.empty() || IsValidImageName(name)) return name;
  name.resize(std::min(name.size(), kKeptStemBytes));
  std::replace_if(name.begin(), name.end(), [](char c) { return !IsImageNameCharacter(c); }, '_');
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const std::uint32_t hash = Fnv1a32(stem) & 0xFFFFFu;
  name += '_';
  for (int shift = 16; shift >= 0; shift -= 4) name += kHexDigits[(hash >> shift) & 0xFu];
  return name;
}

}  // namespace

std::string ImageNameOf(std::string_view text) {
  std::string_view name = text.substr(0, kImageNameLength);
  return std::string(name.substr(0, name.find('.')));
}

std::uint32_t Fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 0x811C9DC5u;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x01000193u;
  return hash;
}

std::string TypedImageNameOf(std::string_view fileName) {
  const std::optional<ImageExtension> extension = ImageExtensionOf(fileName);
  // A file named by its extension alone has the empty stem, which names no image.
  const std::string_view stem = fileName.substr(0, fileName.size() - (extension ? extension->extension.size() : 0));
  // The window's own formats keep the names the window gives them.
  if (extension && IsImportedKind(extension->kind)) return ImportedNameOfStem(stem);
  return TypedNameOfStem(stem);
}

std::string ResultFileNameOf(std::string_view imageName) {
  return (std::string(imageName) + ".DAT").substr(0, kImageNameLength);
}

bool IsResultFileName(std::string_view fileName) {
  const std::string imageName = ImageNameOf(fileName);
  return !imageName.empty() && EqualIgnoringCase(ResultFileNameOf(imageName), fileName);
}

std::string ResultFileRefusal(std::string_view fileName) {
  return "a result file, not an image; its image is " + ImageNameOf(fileName) + ".VLS";
}
