#pragma once

#include <optional>
#include <string>

#include "image/grey_image.h"

// Reading the image files of every supported kind into a grey picture at full resolution. None
// of this touches the image store or ends the program, and it may run on several threads at
// once: every failure comes back as a message naming the file and the reason.

// How the samples of an image become levels 0..255. 8-bit grey data keep their values under
// MinMax; other data are mapped linearly, level = 255 (v - LO) / (HI - LO) rounded half away
// from zero and clamped to 0..255, all 0 when HI = LO. MinMax takes the smallest and largest
// finite sample as LO and HI, Levels the given `low` and `high`, Stretch the percentiles `low`
// and `high` (0..100, linear between the ranks) of the finite samples. A NaN sample becomes 0;
// infinities are clamped like any value outside LO..HI.
struct GreyMapping {
  enum class Kind { MinMax, Levels, Stretch } kind = Kind::MinMax;
  double low = 0, high = 0;
};

struct ImportedImage {
  GreyImage grey;
  std::string description;  // the size read and the mapping used, one line's worth
};

struct ImportOutcome {
  std::optional<ImportedImage> image;
  std::string error;  // when there is no image: "FILE: reason"
};

// Reads any supported image file: FITS (.fits .fit .fts .fits.gz, the first HDU that holds an
// image of two or more axes, tile-compressed ones too; turned so that its first row is at the
// bottom), JPEG 2000, TIFF, PNG, JPEG, PGM/PPM and WebP (the kind is told by the contents),
// .VLS (its 512 x 510 store) and .PCX (decoded at its own size, palette applied as the window's
// import applies it). Colour becomes luminance 0.299 R + 0.587 G + 0.114 B; an alpha band is
// dropped.
ImportOutcome ReadGreyImage(const std::string& path, const GreyMapping& mapping);

// The image file that a name stands for in `directory`, found as the N command finds it:
// NAME.VLS, then NAME.PCX, then NAME with the import's extensions (FindImportFile). A path to an
// existing file (relative to `directory` unless absolute) is taken as it is. The answer is the
// path of the file, `directory` joined with the entry's real name; empty when nothing is found.
std::optional<std::string> FindImageFile(const std::string& directory, const std::string& nameOrPath);

// The extensions the import reads, in the order they are searched.
inline constexpr const char* kImportExtensions[] = {".fits", ".fit", ".fts", ".fits.gz", ".jp2", ".j2k", ".tif",
                                                    ".tiff", ".png", ".jpg", ".jpeg", ".pgm", ".ppm", ".webp"};

// The entry NAME + one of kImportExtensions in `directory`, the first extension in their order
// that exists, names compared without regard to letter case (the exact spelling wins, otherwise
// the first in byte order). Answers the entry's real name, without the directory. A name holding
// '/', '*' or '?', or the empty name, finds nothing.
std::optional<std::string> FindImportFile(const std::string& directory, const std::string& name);
