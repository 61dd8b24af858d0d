#pragma once

#include <string_view>

// Which of SDL's video drivers may open the program's window. Without a display SDL falls back
// to drivers that show nothing (offscreen, dummy, evdev): the window would be made nowhere and
// the program would wait for keys nobody can type. Such a driver counts as a display that did
// not start, unless the user asked for it by name.
//
// `driver` is the driver SDL started; `requested` is the SDL_VIDEODRIVER setting (empty when
// unset), a comma-separated list of driver names, compared without regard to case as SDL does.
bool VideoDriverShowsWindow(std::string_view driver, std::string_view requested);
