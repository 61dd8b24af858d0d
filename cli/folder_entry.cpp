/*
 * Looks up a folder entry by name without regard to letter case, scanning the whole folder unless
 * the exact spelling turns up.
 */
#include "cli/folder_entry.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because std::tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::string> EntryIgnoringCase(const std::filesystem::path& folder, const std::string& name) {
  std::optional<std::string> found;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    const std::string entryName = entry.path().filename().string();
    if (!EqualIgnoringCase(entryName, name)) continue;
    if (entryName == name) return entryName;
    // Makes the answer independent of the directory's order: of "Sun.fits" and "SUN.FITS", the
    // latter wins.
    if (!found || entryName < *found) found = entryName;
  }
  return found;
}
