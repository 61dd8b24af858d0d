#pragma once

#include <string>

#include "platform/outcome.h"

// Libraries that only some runs need are opened when first needed instead of when the program
// starts: a window's SDL, and the modules of ours that hold the readers of large libraries
// (libvips, CFITSIO). Each stays loaded for the rest of the run.
namespace platform {

struct LoadedLibrary {
  void* handle = nullptr;  // null when it could not be opened
  std::string reason;      // why not, in the dynamic linker's words
};

// Opens the system library of the shared-object name `soname` (for example
// "libSDL2-2.0.so.0"), found as the dynamic linker finds the libraries a program is linked
// with. Its symbols are put in the global scope, as those of a linked library are.
LoadedLibrary OpenSystemLibrary(const char* soname);

// The path of the file `fileName` installed with the program's code (a module, the decoder):
// in the module folder beside the program's own (PROGRAM_DIR/<bin-to-module path>, set at build
// time), or, in a build tree, in the program's folder itself; where this code is a shared
// library of its own (the Python package's extension, a reader module), in that library's
// folder. The program is found through /proc/self/exe only when this code is the program's,
// and a library through the dynamic linker's record of the object that holds this code, so
// that neither an interpreter's place, the current folder nor the environment decides which
// code runs. When it is not there: "NAME is missing from FOLDER".
Outcome<std::string> InstalledFilePath(const char* fileName);

// Opens the module file `fileName` installed with the program (InstalledFilePath).
LoadedLibrary OpenProgramModule(const char* fileName);

// The address of the symbol `name` of an opened library, or null.
void* LibrarySymbol(const LoadedLibrary& library, const char* name);

}  // namespace platform
