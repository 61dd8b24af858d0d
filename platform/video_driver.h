#pragma once

#include <string>
#include <string_view>

// Which of SDL's video drivers may open the program's window. Without a display SDL falls back
// to drivers that show nothing (offscreen, dummy, evdev): the window would be made nowhere and
// the program would wait for keys nobody can type. Such a driver counts as a display that did
// not start, unless the user asked for it by name.
//
// `driver` is the driver SDL started; `requested` is the SDL_VIDEODRIVER setting (empty when
// unset), a comma-separated list of driver names, compared without regard to case as SDL does.
bool VideoDriverShowsWindow(std::string_view driver, std::string_view requested);

// Wayland's client library writes a line of its own to standard error ("XDG_RUNTIME_DIR is
// invalid or not set in the environment") when SDL looks for a Wayland display while the folder
// of its socket is unknown, though it then just finds none. True when Wayland cannot be reached
// for that reason: XDG_RUNTIME_DIR (`runtimeDirectory`, null when unset) is not an absolute
// path, WAYLAND_DISPLAY (`display`) is not one either, and no WAYLAND_SOCKET (`socket`) is
// handed over.
bool WaylandUnreachable(const char* runtimeDirectory, const char* display, const char* socket);

// While it lives, and only when WaylandUnreachable for the environment, XDG_RUNTIME_DIR names
// /dev/null, under which no socket can lie, so that SDL's look for a Wayland display fails
// without a word; the environment is put back when it ends.
class QuietWaylandProbe {
 public:
  QuietWaylandProbe();
  ~QuietWaylandProbe();
  QuietWaylandProbe(const QuietWaylandProbe&) = delete;
  QuietWaylandProbe& operator=(const QuietWaylandProbe&) = delete;

 private:
  bool changed_ = false;
  bool wasSet_ = false;
  std::string saved_;
};
