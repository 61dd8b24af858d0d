#include "platform/backend_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_signal_wake.h"
#include "platform/video_driver.h"
#include "platform/video_memory.h"

namespace sdl_backend {

namespace {

struct {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
} sdl = {};

// The largest whole-number scale at which the 640 x 480 screen fits the desktop.
int WindowScale() {
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  return std::max(1, std::min(desktop.w / video::kWidth, desktop.h / video::kHeight));
}

std::string Failure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

void ToggleFullScreen() {
  const bool full = SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void ShowTexture() {
  SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  SDL_RenderClear(sdl.renderer);
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
  SDL_RenderPresent(sdl.renderer);
}

// Keys that type text arrive as text input; key-down events give only the keys without text.
void HandleKeyDown(const SDL_KeyboardEvent& key) {
  const sdl_keys::KeyDownMeaning meaning = sdl_keys::TranslateKeyDown(
      {.scanCode = key.keysym.scancode,
       .numLock = (key.keysym.mod & KMOD_NUM) != 0,
       .alt = (key.keysym.mod & KMOD_ALT) != 0,
       .repeat = key.repeat != 0});
  if (meaning.toggleFullScreen) ToggleFullScreen();
  if (meaning.byteCount == 1) PushKeyBytes({meaning.bytes[0]});
  if (meaning.byteCount == 2) PushKeyBytes({meaning.bytes[0], meaning.bytes[1]});
}

void HandleText(const char* text) {
  for (const std::uint8_t byte : sdl_keys::TranslateText(text)) PushKeyBytes({byte});
}

// With the renderer's logical size set, SDL gives a click's place in the 640 x 480 screen's
// pixels, through the window's scale and past its black borders; a click on a border lies
// outside the screen.
void HandleMouseButton(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return;
  if (button.x < 0 || button.x >= video::kWidth || button.y < 0 || button.y >= video::kHeight) return;
  PushClick({button.x, button.y});
}

// The screen at the largest whole-number scale that fits the window, or, in a window smaller
// than the screen (one that a window manager or the user made so despite its minimum size),
// scaled down to fit, keeping its aspect and smoothed so that no one-pixel line is lost.
void FitScreenToWindow() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(sdl.renderer, &width, &height) != 0) return;
  const bool fits = width >= video::kWidth && height >= video::kHeight;
  SDL_RenderSetIntegerScale(sdl.renderer, fits ? SDL_TRUE : SDL_FALSE);
  SDL_SetTextureScaleMode(sdl.texture, fits ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string(name) + " is unset" : std::string(name) + " is \"" + value + "\"";
}

void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: EndProgram();
    case SDL_KEYDOWN: HandleKeyDown(event.key); break;
    case SDL_TEXTINPUT: HandleText(event.text.text); break;
    case SDL_MOUSEBUTTONDOWN: HandleMouseButton(event.button); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FitScreenToWindow();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        ShowTexture();
      break;
    default: break;
  }
}

}  // namespace

platform::DisplayOpenResult Open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // SDL would turn SIGINT and SIGTERM into a quit event, the same as a closed window; the
  // program handles them itself (ending_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return {false, Failure("SDL_Init")};
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current == nullptr ? "" : current;
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!VideoDriverShowsWindow(driver, requested == nullptr ? "" : requested)) {
    const std::string reason = "no display to show the window on (" + EnvironmentValue("DISPLAY") + ", " +
                               EnvironmentValue("WAYLAND_DISPLAY") + "): SDL could start only its \"" + driver +
                               "\" video driver, which shows nothing";
    Close();
    return {false, reason};
  }
  const int scale = WindowScale();
  sdl.window = SDL_CreateWindow("Korvalumetrika v2.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                video::kWidth * scale, video::kHeight * scale, SDL_WINDOW_RESIZABLE);
  if (sdl.window == nullptr) {
    const std::string reason = Failure("SDL_CreateWindow");
    Close();
    return {false, reason};
  }
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (sdl.renderer == nullptr) {
    const std::string reason = Failure("SDL_CreateRenderer");
    Close();
    return {false, reason};
  }
  SDL_RenderSetLogicalSize(sdl.renderer, video::kWidth, video::kHeight);
  sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  video::kWidth, video::kHeight);
  if (sdl.texture == nullptr) {
    const std::string reason = Failure("SDL_CreateTexture");
    Close();
    return {false, reason};
  }
  SDL_SetWindowMinimumSize(sdl.window, video::kWidth, video::kHeight);
  FitScreenToWindow();
  SDL_StartTextInput();
  StartSignalWake();
  return {true, {}};
}

void Close() {
  StopSignalWake();
  if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer != nullptr) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window != nullptr) SDL_DestroyWindow(sdl.window);
  sdl = {};
  SDL_Quit();
}

void Present() {
  if (sdl.texture == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(sdl.texture, nullptr, &pixels, &pitch) != 0) return;
  const auto colours = video::ShownColours();
  const video::Page& page = video::Vram().pages[0];
  for (int y = 0; y < video::kHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* source = page.data() + y * video::kWidth;
    for (int x = 0; x < video::kWidth; ++x) row[x] = 0xFF000000u | colours[source[x] & 0x0F];
  }
  SDL_UnlockTexture(sdl.texture);
  ShowTexture();
}

void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void WaitForInput(int timeoutMs) {
  if (sdl.window == nullptr) {  // no display (it failed to start): only time can pass
    if (timeoutMs > 0) SDL_Delay(static_cast<Uint32>(timeoutMs));
    return;
  }
  SDL_Event event;
  const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
  if (got) Handle(event);
  PumpEvents();
}

std::uint64_t NowMs() { return SDL_GetTicks64(); }

}  // namespace sdl_backend
