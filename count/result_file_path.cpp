/*
 * Builds the result file's path from two names: the typed argument gives the file name, the image
 * file gives the folder.
 */
#include "count/result_file_path.h"

#include <filesystem>

#include "core/image_names.h"
#include "platform/directory.h"

std::string ResultFilePathFor(const std::string& argument, const std::string& imageFile) {
  const std::string name = ResultFileNameOf(TypedImageNameOf(std::filesystem::path(argument).filename().string()));
  std::filesystem::path folder = std::filesystem::path(imageFile).parent_path();
  // A bare file name has an empty parent path, which means the current folder.
  if (folder.empty()) folder = ".";
  // With no matching entry, the name itself is used.
  return (folder / FindEntryIn(folder.string(), name).value_or(name)).string();
}
