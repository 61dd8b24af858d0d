#include "image/reader_modules.h"

#include <cerrno>
#include <fcntl.h>

#include "image/decoding/decoder_process.h"
#include "image/fits/module/fits_reader.h"
#include "platform/loadable_library.h"
#include "platform/posix_io.h"

namespace {

// A reader found in a module, or why there is none.
template <typename Reader>
struct ModuleReader {
  Reader* read = nullptr;
  std::string reason;
};

// Opens the module `fileName` and asks its entry function `entry` for its reader.
template <typename Reader>
ModuleReader<Reader> LoadReader(const char* what, const char* fileName, const char* entry) {
  const platform::LoadedLibrary module = platform::OpenProgramModule(fileName);
  const std::string failure = std::string("the ") + what + " cannot be loaded: ";
  if (module.handle == nullptr) return {nullptr, failure + module.reason};
  void* found = platform::LibrarySymbol(module, entry);
  if (found == nullptr) return {nullptr, failure + fileName + " has no " + entry};
  using Entry = Reader* (*)();
  return {reinterpret_cast<Entry>(found)(), {}};
}

// Reads the file with the module's reader, or fails with the reason it could not be loaded.
template <typename Reader, typename... Arguments>
Outcome<SamplePlane> ReadWith(const ModuleReader<Reader>& reader, const std::string& path, const Arguments&... arguments) {
  if (reader.read == nullptr) return Failure{reader.reason};
  return reader.read(path, arguments...);
}

}  // namespace

Outcome<SamplePlane> ReadThroughImageDecoder(const std::string& path) {
  const int fd = OpenRetrying(path.c_str(), O_RDONLY);
  if (fd < 0) return Failure{ErrnoText(errno)};
  Outcome<SamplePlane> decoded = DecodeImageInChild(fd);
  CloseDescriptor(fd);
  return decoded;
}

// The module is loaded once, by whichever thread asks first; the others wait for it.
Outcome<SamplePlane> ReadThroughFitsModule(const std::string& path, const FitsHduChoice& choice) {
  static const auto reader = LoadReader<decltype(ReadFits)>("FITS reader", "korvalumetrika-fits.so", "KorvaFitsReader");
  return ReadWith(reader, path, choice);
}
