#include "platform/loadable_library.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

#ifndef KORVA_MODULE_DIR_FROM_BINARY
#error "KORVA_MODULE_DIR_FROM_BINARY names the module folder relative to the program's folder"
#endif

namespace platform {

namespace {

// The folder of the shared library that holds this code, when it is not the program itself: the
// Python package's extension, whose reader modules lie beside it. Told by the dynamic linker's
// record of the object that holds this function: the program's has no name, a library's is the
// path it was opened by, taken only when absolute (the interpreter opens its extensions so), so
// that the current folder never decides.
std::filesystem::path LibraryFolderOfThisCode() {
  Dl_info info;
  link_map* holder = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&LibrarySymbol), &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 ||
      holder == nullptr || holder->l_name == nullptr)
    return {};
  const std::filesystem::path path(holder->l_name);
  if (!path.is_absolute()) return {};
  std::error_code failure;
  const std::filesystem::path file = std::filesystem::canonical(path, failure);
  return failure ? std::filesystem::path() : file.parent_path();
}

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

Outcome<std::string> InstalledFilePath(const char* fileName) {
  std::error_code failure;
  // Code in a library of its own takes the files installed with it, never a program's.
  static const std::filesystem::path libraryFolder = LibraryFolderOfThisCode();
  if (!libraryFolder.empty()) {
    const std::filesystem::path besideLibrary = libraryFolder / fileName;
    if (std::filesystem::exists(besideLibrary, failure)) return besideLibrary.string();
    return Failure{std::string(fileName) + " is missing from " + libraryFolder.string()};
  }
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return Failure{"the program's own path is unknown: " + failure.message()};
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path installed = (folder / KORVA_MODULE_DIR_FROM_BINARY / fileName).lexically_normal();
  if (std::filesystem::exists(installed, failure)) return installed.string();
  const std::filesystem::path besideProgram = folder / fileName;
  if (std::filesystem::exists(besideProgram, failure)) return besideProgram.string();
  return Failure{std::string(fileName) + " is missing from " + installed.parent_path().string()};
}

LoadedLibrary OpenProgramModule(const char* fileName) {
  // A module's symbols stay its own, so that the libraries it brings cannot stand in for
  // anything of the program's; its functions are bound on their first call, as above.
  const Outcome<std::string> path = InstalledFilePath(fileName);
  if (!path) return {nullptr, path.reason()};
  return Open(*path, RTLD_LAZY | RTLD_LOCAL);
}

void* LibrarySymbol(const LoadedLibrary& library, const char* name) {
  return library.handle == nullptr ? nullptr : ::dlsym(library.handle, name);
}

}  // namespace platform
