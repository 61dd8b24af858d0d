#include "image/decoder/image_mode.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "image/decoder/decoded_plane_format.h"
#include "image/vips/vips_decoding.h"

Outcome<PlaneFacts> DecodeImageMode(char** /*arguments*/, PlaneSink& sink) {
  // GLib's slice allocator ends the process without a word GLib's log would carry when memory
  // runs out; through g_malloc, its failure reaches the handler that says so. Set before GLib
  // is loaded with libvips.
  ::setenv("G_SLICE", "always-malloc", 1);
  // ORC compiles libvips' vector code at run time into memory it maps for it, one more thing to
  // fail where memory runs out; decoding needs none of that code.
  ::setenv("VIPS_NOVECTOR", "1", 1);
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return Failure{"the decoder's own path is unknown: " + failure.message()};
  const std::filesystem::path module = self.parent_path() / kDecoderVipsModule;
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* said = ::dlerror();
    const std::string reason = said != nullptr ? said : module.string();
    // The dynamic linker cannot map a library into the address space left.
    if (reason.find("failed to map segment") != std::string::npos || reason.find("annot allocate memory") != std::string::npos)
      throw std::bad_alloc();
    return Failure{"the decoder's libvips module cannot be loaded: " + reason};
  }
  using Entry = decltype(&DecodeWithVips) (*)();
  auto* entry = reinterpret_cast<Entry>(::dlsym(handle, "KorvaDecodeWithVips"));
  if (entry == nullptr) return Failure{module.string() + " has no KorvaDecodeWithVips"};
  return entry()("/proc/self/fd/0", sink);
}
