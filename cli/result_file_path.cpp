/*
 * Builds the result file's path from the typed argument's name and the image file's folder.
 */
#include "cli/result_file_path.h"

#include <filesystem>

#include "cli/folder_entry.h"
#include "core/image_names.h"

std::string ResultFilePathFor(const std::string& argument, const std::string& imageFile) {
  const std::string name = ResultFileNameOf(TypedImageNameOf(std::filesystem::path(argument).filename().string()));
  std::filesystem::path folder = std::filesystem::path(imageFile).parent_path();
  // A bare file name has an empty parent path, so the current directory stands in.
  if (folder.empty()) folder = ".";
  return (folder / EntryIgnoringCase(folder, name).value_or(name)).string();
}
