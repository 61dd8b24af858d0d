#include "platform/sdl_display_loss.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace sdl_backend {
namespace {

// libX11's XIOErrorHandler and XSetIOErrorHandler, without its headers: the display is only
// passed through.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

// The line, made when the handler is installed, so that the handler itself only writes it.
char lostDisplayLine[256] = {};

// Xlib's connection is gone: no further call may use it, and the handler must not return
// (Xlib would exit). Only what is safe anywhere runs here.
int OnLostDisplay(void*) {
  const std::size_t length = std::strlen(lostDisplayLine);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, lostDisplayLine, length);
  ::_exit(1);
}

}  // namespace

void EndOnLostX11Display() {
  // Already loaded by SDL's X11 driver; RTLD_NOLOAD opens nothing new.
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  const auto set = reinterpret_cast<SetIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"));
  if (set != nullptr) {
    const char* display = std::getenv("DISPLAY");
    const std::string line = "korvalumetrika: the display " + std::string(display != nullptr ? display : "") +
                             " went away; the program ends, its finished measurements in their result files\n";
    std::strncpy(lostDisplayLine, line.c_str(), sizeof lostDisplayLine - 1);
    set(OnLostDisplay);
  }
  ::dlclose(x11);  // SDL keeps the library loaded
}

}  // namespace sdl_backend
