#include "platform/video_driver.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kDriversThatShowNothing[] = {"offscreen", "dummy", "evdev"};

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool Requested(std::string_view driver, std::string_view requested) {
  while (!requested.empty()) {
    const std::size_t comma = requested.find(',');
    if (SameName(driver, requested.substr(0, comma))) return true;
    requested = comma == std::string_view::npos ? std::string_view{} : requested.substr(comma + 1);
  }
  return false;
}

}  // namespace

bool VideoDriverShowsWindow(std::string_view driver, std::string_view requested) {
  const bool showsNothing = std::ranges::any_of(kDriversThatShowNothing, [&](std::string_view name) {
    return SameName(driver, name);
  });
  return !showsNothing || Requested(driver, requested);
}
