#include "cli/result_file_path.h"

#include <cctype>
#include <filesystem>

#include "cli/folder_entry.h"
#include "core/image_names.h"

std::string ResultFilePathFor(const std::string& argument, const std::string& imageFile) {
  std::string imageName = ImageNameOf(std::filesystem::path(argument).filename().string());
  for (char& c : imageName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string name = ResultFileNameOf(imageName);
  std::filesystem::path folder = std::filesystem::path(imageFile).parent_path();
  if (folder.empty()) folder = ".";
  return (folder / EntryIgnoringCase(folder, name).value_or(name)).string();
}
