#pragma once

#include <optional>
#include <string>
#include <vector>

// Where count writes a picture or mask of each image (--overlay, --mask-out): PATTERN itself for
// one image; `{name}` in it becomes the image's file name and `{stem}` that name without its
// extension (sun.fits.gz gives sun); a PATTERN that is a folder (or ends in /) holds
// STEM + `suffix` for each image.

// The suffixes of the pictures and masks in a folder.
inline constexpr const char* kOverlaySuffix = "-overlay.png";
inline constexpr const char* kMaskSuffix = "-mask.fits";

std::string PicturePathFor(const std::string& pattern, const std::string& image, const std::string& suffix);

// Why the pattern cannot name the pictures of these images: several images and a pattern that
// names one file, or two images whose pictures would have one name. Nothing when it can.
std::optional<std::string> PicturePatternProblem(const std::string& option, const std::string& pattern,
                                                 const std::vector<std::string>& images, const std::string& suffix);
