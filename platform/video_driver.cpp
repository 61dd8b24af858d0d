/*
 * Judges SDL's chosen driver by its name, and hides the runtime folder from Wayland's library
 * while a probe object lives. The probe's constructor records what its destructor needs to put
 * back. Both change the environment of the whole process, so the probe has to enclose SDL's look
 * for a display, and no other thread may use the environment at those moments.
 */
#include "platform/video_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr std::string_view kDriversThatShowNothing[] = {"offscreen", "dummy", "evdev"};

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// For "x11,dummy" the first comma is at 3, so "x11" is compared, then "dummy", whose missing comma
// empties the list and ends the loop. Blanks around a name are not trimmed.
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

bool WaylandUnreachable(const char* runtimeDirectory, const char* display, const char* socket) {
  const auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
  return socket == nullptr && !absolute(runtimeDirectory) && !absolute(display);
}

QuietWaylandProbe::QuietWaylandProbe() {
  const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
  if (!WaylandUnreachable(runtimeDirectory, std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET"))) return;
  // A variable that was unset must be removed again, not set to an empty text, and saved_ alone
  // cannot tell the two apart.
  wasSet_ = runtimeDirectory != nullptr;
  if (wasSet_) saved_ = runtimeDirectory;
  changed_ = ::setenv("XDG_RUNTIME_DIR", "/dev/null", 1) == 0;
}

QuietWaylandProbe::~QuietWaylandProbe() {
  if (!changed_) return;
  if (wasSet_) ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}
