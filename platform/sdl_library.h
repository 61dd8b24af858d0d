#pragma once

#include <SDL.h>

#include <string>

// SDL2 is opened when the window is, not when the program starts: the commands and the
// headless driver draw on no screen and never load it or the display libraries it brings.
// The window's code calls SDL through this table of the functions it uses.
namespace sdl_library {

// Every SDL function the window uses, each a member of the SDL name without "SDL_".
#define KORVA_SDL_FUNCTIONS(X)                                                                                  \
  X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(DestroyRenderer) X(DestroyTexture) X(DestroyWindow)    \
  X(GetCurrentVideoDriver) X(GetDesktopDisplayMode) X(GetError) X(GetHint) X(GetRendererOutputSize)           \
  X(GetWindowFlags) X(Init) X(LockTexture) X(PollEvent) X(PushEvent) X(Quit) X(RegisterEvents) X(RenderClear) \
  X(RenderCopy) X(RenderPresent) X(RenderSetIntegerScale) X(RenderSetLogicalSize) X(SetHint)                   \
  X(SetRenderDrawColor) X(SetTextureScaleMode) X(SetWindowFullscreen) X(SetWindowMinimumSize)                 \
  X(StartTextInput) X(UnlockTexture) X(WaitEvent) X(WaitEventTimeout)

struct Functions {
#define KORVA_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
  KORVA_SDL_FUNCTIONS(KORVA_SDL_MEMBER)
#undef KORVA_SDL_MEMBER
};

// Opens libSDL2 on the first call and finds its functions; later calls return the same table.
// Null when SDL cannot be loaded, with `reason` saying why.
const Functions* Load(std::string* reason);

}  // namespace sdl_library
