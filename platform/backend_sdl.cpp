#include "platform/backend_sdl.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_library.h"
#include "platform/sdl_display_loss.h"
#include "platform/sdl_signal_wake.h"
#include "platform/video_driver.h"
#include "platform/video_memory.h"

namespace sdl_backend {

namespace {

struct {
  const sdl_library::Functions* call = nullptr;  // SDL, once the window has loaded it
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
} sdl = {};

// The largest whole-number scale at which the 640 x 480 screen fits the desktop.
int WindowScale() {
  SDL_DisplayMode desktop;
  if (sdl.call->GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  return std::max(1, std::min(desktop.w / video::kWidth, desktop.h / video::kHeight));
}

std::string SdlError(const char* what) { return std::string(what) + ": " + sdl.call->GetError(); }

void ToggleFullScreen() {
  const bool full = sdl.call->GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.call->SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void ShowTexture() {
  sdl.call->SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  sdl.call->RenderClear(sdl.renderer);
  sdl.call->RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
  sdl.call->RenderPresent(sdl.renderer);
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
  if (sdl.call->GetRendererOutputSize(sdl.renderer, &width, &height) != 0) return;
  const bool fits = width >= video::kWidth && height >= video::kHeight;
  sdl.call->RenderSetIntegerScale(sdl.renderer, fits ? SDL_TRUE : SDL_FALSE);
  sdl.call->SetTextureScaleMode(sdl.texture, fits ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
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

Outcome<void> Open() {
  std::string loadFailure;
  sdl.call = sdl_library::Load(&loadFailure);
  if (sdl.call == nullptr) return Failure{loadFailure};
  sdl.call->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // SDL would turn SIGINT and SIGTERM into a quit event, the same as a closed window; the
  // program handles them itself (ending_signals.h).
  sdl.call->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl.call->Init(SDL_INIT_VIDEO) != 0) return Failure{SdlError("SDL_Init")};
  const char* current = sdl.call->GetCurrentVideoDriver();
  const std::string driver = current == nullptr ? "" : current;
  const char* requested = sdl.call->GetHint(SDL_HINT_VIDEODRIVER);
  if (!VideoDriverShowsWindow(driver, requested == nullptr ? "" : requested)) {
    const std::string reason = "no display to show the window on (" + EnvironmentValue("DISPLAY") + ", " +
                               EnvironmentValue("WAYLAND_DISPLAY") + "): SDL could start only its \"" + driver +
                               "\" video driver, which shows nothing";
    Close();
    return Failure{reason};
  }
  const int scale = WindowScale();
  sdl.window = sdl.call->CreateWindow("Korvalumetrika v2.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      video::kWidth * scale, video::kHeight * scale, SDL_WINDOW_RESIZABLE);
  if (sdl.window == nullptr) {
    const std::string reason = SdlError("SDL_CreateWindow");
    Close();
    return Failure{reason};
  }
  sdl.renderer = sdl.call->CreateRenderer(sdl.window, -1, 0);
  if (sdl.renderer == nullptr) {
    const std::string reason = SdlError("SDL_CreateRenderer");
    Close();
    return Failure{reason};
  }
  sdl.call->RenderSetLogicalSize(sdl.renderer, video::kWidth, video::kHeight);
  sdl.texture = sdl.call->CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        video::kWidth, video::kHeight);
  if (sdl.texture == nullptr) {
    const std::string reason = SdlError("SDL_CreateTexture");
    Close();
    return Failure{reason};
  }
  sdl.call->SetWindowMinimumSize(sdl.window, video::kWidth, video::kHeight);
  FitScreenToWindow();
  sdl.call->StartTextInput();
  StartSignalWake(*sdl.call);
  if (driver == "x11") EndOnLostX11Display();
  return {};
}

void Close() {
  if (sdl.call == nullptr) return;
  StopSignalWake();
  if (sdl.texture != nullptr) sdl.call->DestroyTexture(sdl.texture);
  if (sdl.renderer != nullptr) sdl.call->DestroyRenderer(sdl.renderer);
  if (sdl.window != nullptr) sdl.call->DestroyWindow(sdl.window);
  sdl.call->Quit();
  sdl = {};
}

void Present() {
  if (sdl.texture == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (sdl.call->LockTexture(sdl.texture, nullptr, &pixels, &pitch) != 0) return;
  const auto colours = video::ShownColours();
  const video::Page& page = video::Vram().pages[0];
  for (int y = 0; y < video::kHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* source = page.data() + y * video::kWidth;
    for (int x = 0; x < video::kWidth; ++x) row[x] = 0xFF000000u | colours[source[x] & 0x0F];
  }
  sdl.call->UnlockTexture(sdl.texture);
  ShowTexture();
}

void PumpEvents() {
  if (sdl.window == nullptr) return;  // no display: no events
  SDL_Event event;
  while (sdl.call->PollEvent(&event)) Handle(event);
}

void WaitForInput(int timeoutMs) {
  if (sdl.window == nullptr) {  // no display (it failed to start): only time can pass
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return;
  }
  SDL_Event event;
  const int got = timeoutMs < 0 ? sdl.call->WaitEvent(&event) : sdl.call->WaitEventTimeout(&event, timeoutMs);
  if (got) Handle(event);
  PumpEvents();
}

// From the first call on; SDL's own clock would start only with SDL.
std::uint64_t NowMs() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace sdl_backend
