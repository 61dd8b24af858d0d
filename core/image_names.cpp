#include "core/image_names.h"

#include <cstddef>

namespace {

constexpr std::size_t kNameLength = 20;

}  // namespace

std::string ImageNameOf(std::string_view text) {
  std::string_view name = text.substr(0, kNameLength);
  return std::string(name.substr(0, name.find('.')));
}

std::string ResultFileNameOf(std::string_view imageName) {
  return (std::string(imageName) + ".DAT").substr(0, kNameLength);
}
