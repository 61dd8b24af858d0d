/*
 * Turns a pattern and an image path into the path of that image's picture, and checks beforehand
 * that a set of images gets distinct paths. The check builds its paths with the same function that
 * names the pictures, so the two cannot disagree.
 */
#include "cli/picture_paths.h"

#include <filesystem>
#include <map>

namespace {

// A path that does not exist or cannot be examined counts as no folder unless it ends in '/'; the
// error code keeps the test from throwing.
bool IsFolder(const std::string& pattern) {
  std::error_code error;
  return pattern.ends_with('/') || std::filesystem::is_directory(pattern, error);
}

std::string FileNameOf(const std::string& image) { return std::filesystem::path(image).filename().string(); }

std::string StemOf(const std::string& image) {
  std::filesystem::path name = std::filesystem::path(image).filename();
  // A compressed file's stem leaves out the format under the compression as well.
  if (name.extension() == ".gz" || name.extension() == ".fz") name = name.stem();
  // For sun.fits.gz the line above leaves sun.fits, and this one sun.
  return name.stem().string();
}

// The search resumes after the inserted text, so a replacement that itself contains `from` cannot
// loop for ever.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool NamesEachImage(const std::string& pattern) {
  return IsFolder(pattern) || pattern.find("{name}") != std::string::npos || pattern.find("{stem}") != std::string::npos;
}

}  // namespace

std::string PicturePathFor(const std::string& pattern, const std::string& image, const std::string& suffix) {
  if (IsFolder(pattern)) return (std::filesystem::path(pattern) / (StemOf(image) + suffix)).string();
  std::string path = pattern;
  ReplaceAll(path, "{name}", FileNameOf(image));
  ReplaceAll(path, "{stem}", StemOf(image));
  return path;
}

std::optional<std::string> PicturePatternProblem(const std::string& option, const std::string& pattern,
                                                 const std::vector<std::string>& images, const std::string& suffix) {
  if (images.size() > 1 && !NamesEachImage(pattern))
    return option + " " + pattern + " names one file for " + std::to_string(images.size()) +
           " images: put {name} or {stem} in it, or give a folder";
  std::map<std::string, std::string> named;
  for (const std::string& image : images) {
    // emplace keeps the earlier entry, so `at->second` is the first image with this path:
    // a/sun.fits and b/sun.fits collide in one folder.
    const auto [at, added] = named.emplace(PicturePathFor(pattern, image, suffix), image);
    if (!added) return option + " would write the pictures of " + at->second + " and " + image + " to one file, " + at->first;
  }
  return std::nullopt;
}
