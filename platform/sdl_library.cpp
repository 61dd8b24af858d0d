#include "platform/sdl_library.h"

#include <dlfcn.h>

#include "platform/loadable_library.h"

namespace sdl_library {

namespace {

constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
  Functions functions;
  std::string reason;  // empty when every function was found
};

// SDL's symbols are looked up in the global scope, as the dynamic linker resolves those of a
// linked library: the library's own, unless a preloaded one stands in for it.
template <typename Function>
bool Find(const char* name, Function* function) {
  *function = reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
  return *function != nullptr;
}

Loaded Open() {
  Loaded loaded;
  const platform::LoadedLibrary library = platform::OpenSystemLibrary(kSoname);
  if (library.handle == nullptr) {
    loaded.reason = "SDL2 cannot be loaded: " + library.reason;
    return loaded;
  }
#define KORVA_SDL_FIND(name)                                                                  \
  if (loaded.reason.empty() && !Find("SDL_" #name, &loaded.functions.name))                 \
    loaded.reason = std::string("SDL2 (") + kSoname + ") has no SDL_" #name ", which needs a newer SDL2";
  KORVA_SDL_FUNCTIONS(KORVA_SDL_FIND)
#undef KORVA_SDL_FIND
  return loaded;
}

}  // namespace

const Functions* Load(std::string* reason) {
  static const Loaded loaded = Open();
  if (!loaded.reason.empty()) {
    *reason = loaded.reason;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace sdl_library
