#include "app/start_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include <unistd.h>

#include "core/image_names.h"
#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"
#include "platform/directory.h"
#include "platform/ending_signals.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"

namespace {

std::string startImageName;

// "sun" passes; "sun.fits" and "pics/sun" do not, so a missing file given with its extension is
// never looked up as an image name.
bool IsBareName(const std::string& name) { return name.find_first_of("./") == std::string::npos; }

// Imports the file of the current folder into NAME.VLS as the import command does with its
// defaults; a PCX file keeps its top-left pixels, as the window's conversion keeps them.
// The reports name the image as the user gave it, `shownAs`.
Outcome<void> ImportIntoVls(const std::string& file, const std::string& shownAs, const std::string& name) {
  const StorePlacement placement =
      EndsWithIgnoringCase(file, ".pcx") ? StorePlacement{StorePlacement::Kind::Crop, 1, 1} : StorePlacement{};
  const Outcome<StoreImport> read = ReadStoreImage(file, GreyMapping{}, placement);
  if (!read) {
    const std::string prefix = file + ": ";
    const bool named = read.reason().rfind(prefix, 0) == 0;
    return Failure{"korvalumetrika: " + shownAs + ": " + (named ? read.reason().substr(prefix.size()) : read.reason()) + "\n"};
  }
  // As a save of the window program fails: its run-time error's lines, or the signal that stopped it.
  if (const Outcome<void> saved = WriteStoreImage(read->store.grey, name + ".VLS"); !saved) {
    if (EndingSignalPending()) return Failure{"", saved.exitCode()};
    return Failure{RuntimeErrorLines(saved.exitCode(), saved.reason()), saved.exitCode()};
  }
  return {};
}

Outcome<void> SelectFile(const std::string& file, const std::string& shownAs) {
  const std::string name = TypedImageNameOf(file);
  if (name.empty())
    return Failure{"korvalumetrika: " + shownAs + ": the file's name gives no image name; import it with --name first\n"};
  if (!FindEntry(name + ".VLS")) {
    try {
      if (Outcome<void> imported = ImportIntoVls(file, shownAs, name); !imported) return imported;
    } catch (const std::bad_alloc&) {
      return Failure{"korvalumetrika: " + shownAs + ": not enough memory to import it\n"};
    }
  }
  startImageName = name;
  return {};
}

}  // namespace

bool NamesImage(const std::string& argument) {
  const std::filesystem::path path(argument);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string name = path.filename().string();
  std::error_code failure;
  return std::filesystem::exists(path, failure) || FindEntryIn(folder, name) ||
         (IsBareName(name) && FindImageFile(folder, name));
}

Outcome<void> StartWithImage(const std::string& image) {
  startImageName.clear();
  const std::filesystem::path path(image);
  std::error_code failure;
  const bool folder = std::filesystem::is_directory(path, failure);
  const std::filesystem::path where = folder ? path : path.parent_path();
  if (!where.empty() && ::chdir(where.c_str()) != 0)
    return Failure{"korvalumetrika: " + where.string() + ": " + std::strerror(errno) + "\n"};
  if (folder) return {};
  const std::string fileName = path.filename().string();
  // A word names an image as N takes it: its store and its images before an entry of the word.
  if (IsBareName(fileName)) {
    if (const std::optional<std::string> found = FindImageFile(".", fileName)) {
      const std::string file = std::filesystem::path(*found).filename().string();
      if (!IsResultFileName(file)) return SelectFile(file, (where / file).string());
    }
  }
  if (const std::optional<std::string> entry = FindEntry(fileName)) {
    if (IsResultFileName(*entry)) return Failure{"korvalumetrika: " + image + ": " + ResultFileRefusal(*entry) + "\n"};
    if (!std::filesystem::is_directory(*entry, failure)) return SelectFile(*entry, image);
    if (::chdir(entry->c_str()) != 0) return Failure{"korvalumetrika: " + image + ": " + std::strerror(errno) + "\n"};
    return {};  // the folder in another spelling
  }
  if (!IsBareName(fileName)) return Failure{"korvalumetrika: " + image + ": No such file or directory\n"};
  return Failure{"korvalumetrika: no image " + image + ": no file of that name, nor " + fileName + ".VLS, " + fileName +
                 ".PCX or " + fileName + " with an image extension\n", 2};
}

void TypeStartImageName() {
  for (const char c : startImageName) PushKeyBytes({static_cast<std::uint8_t>(c)});
  // Without a kept name a lone Enter would answer the prompt with an empty name.
  if (!startImageName.empty()) PushKeyBytes({keys::kEnter});
  startImageName.clear();
}
