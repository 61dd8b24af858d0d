#include "cli/result_file_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/image_names.h"

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> EntryIgnoringCase(const std::filesystem::path& folder, const std::string& name) {
  std::optional<std::string> found;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    const std::string entryName = entry.path().filename().string();
    if (!EqualIgnoringCase(entryName, name)) continue;
    if (entryName == name) return entryName;
    if (!found || entryName < *found) found = entryName;
  }
  return found;
}

}  // namespace

std::string ResultFilePathFor(const std::string& argument, const std::string& imageFile) {
  std::string imageName = ImageNameOf(std::filesystem::path(argument).filename().string());
  for (char& c : imageName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string name = ResultFileNameOf(imageName);
  std::filesystem::path folder = std::filesystem::path(imageFile).parent_path();
  if (folder.empty()) folder = ".";
  return (folder / EntryIgnoringCase(folder, name).value_or(name)).string();
}
