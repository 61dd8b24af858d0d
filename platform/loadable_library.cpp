#include "platform/loadable_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#ifndef KORVA_MODULE_DIR_FROM_BINARY
#error "KORVA_MODULE_DIR_FROM_BINARY names the module folder relative to the program's folder"
#endif

namespace platform {

namespace {

LoadedLibrary Open(const std::string& path, int flags) {
  void* handle = ::dlopen(path.c_str(), flags);
  if (handle != nullptr) return {handle, {}};
  const char* reason = ::dlerror();
  return {nullptr, reason == nullptr ? "cannot be opened" : reason};
}

}  // namespace

// Functions are bound on their first call, as those of the libraries the program is linked
// with are: binding all of a library's and its dependencies' at once would cost the start.
LoadedLibrary OpenSystemLibrary(const char* soname) { return Open(soname, RTLD_LAZY | RTLD_GLOBAL); }

LoadedLibrary OpenProgramModule(const char* fileName) {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return {nullptr, "the program's own path is unknown: " + failure.message()};
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path installed = (folder / KORVA_MODULE_DIR_FROM_BINARY / fileName).lexically_normal();
  // A module's symbols stay its own, so that the libraries it brings cannot stand in for
  // anything of the program's; its functions are bound on their first call, as above.
  constexpr int kFlags = RTLD_LAZY | RTLD_LOCAL;
  if (std::filesystem::exists(installed, failure)) return Open(installed.string(), kFlags);
  const std::filesystem::path besideProgram = folder / fileName;
  if (std::filesystem::exists(besideProgram, failure)) return Open(besideProgram.string(), kFlags);
  return {nullptr, std::string(fileName) + " is not installed in " + installed.parent_path().string()};
}

void* LibrarySymbol(const LoadedLibrary& library, const char* name) {
  return library.handle == nullptr ? nullptr : ::dlsym(library.handle, name);
}

}  // namespace platform
