#include "core/image_names.h"

#include <cstddef>

namespace {

constexpr std::size_t kNameLength = 20;

}  // namespace

std::string ImageNameOf(std::string_view text) {
  std::string_view name = text.substr(0, kNameLength);
  return std::string(name.substr(0, name.find('.')));
}

std::string TypedImageNameOf(std::string_view text) {
  std::string name = ImageNameOf(text);
  for (char& c : name)
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

std::string ResultFileNameOf(std::string_view imageName) {
  return (std::string(imageName) + ".DAT").substr(0, kNameLength);
}
