#pragma once

// An X server that ends under the running window (or a connection to it that breaks) makes
// Xlib call its I/O error handler, which by default writes its own line and calls exit() from
// deep inside SDL: the program's threads and objects are then torn down half way, and the run
// ends in std::terminate (exit code 134). On the X11 video driver the program installs its own
// handler instead, which ends the program at once, as a signal asking it to end does: every
// finished measurement is on the disk already (each is synced before the next key is read), a
// line on standard error says what happened, and the exit code is 1. Nothing is drawn, closed
// or freed through the display that is gone.
namespace sdl_backend {

// Installs the handler, once SDL's X11 video driver has opened the display; does nothing on
// other drivers, or where libX11 is not loaded.
void EndOnLostX11Display();

}  // namespace sdl_backend
