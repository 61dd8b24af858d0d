#include "app/start_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "platform/keyboard.h"

namespace {

std::string startImageName;

}  // namespace

bool StartWithImage(const std::string& image, std::string* error) {
  const std::filesystem::path path(image);
  std::error_code failure;
  const bool folder = std::filesystem::is_directory(path, failure);
  const std::filesystem::path where = folder ? path : path.parent_path();
  if (!where.empty() && ::chdir(where.c_str()) != 0) {
    *error = where.string() + ": " + std::strerror(errno);
    return false;
  }
  startImageName = folder ? std::string() : path.filename().string();
  return true;
}

void TypeStartImageName() {
  for (const char c : startImageName) PushKeyBytes({static_cast<std::uint8_t>(c)});
  if (!startImageName.empty()) PushKeyBytes({keys::kEnter});
  startImageName.clear();
}
