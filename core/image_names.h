#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/image_name_characters.h"

// How an image's files are named: the image name a typed text (or a file's name) gives, and the
// name of its result file. The window program and the command line name files alike, so that
// both find and extend the same result file.

// The image name a text gives: its first 20 characters, cut at the first '.'.
std::string ImageNameOf(std::string_view text);

// The image name a file is imported under, which typed at the name prompt selects it.
// - A file of a format the import reads (an imported extension of kImageExtensions,
//   core/image_kinds.h, in any letter case) is named by its stem (the name without that
//   extension) as ImportedNameOfStem names it: at most 16 characters, so that
//   NAME.DAT fits the window's 20-character result-file name.
// - A .VLS or .PCX file, or a name without an image extension, keeps the window's own rule, as
//   stored images rely on it: the stem in capitals when that is a valid name; otherwise its first
//   14 bytes in capitals, every one that a valid name cannot hold turned into '_', then '_' and
//   five hex digits of the low 20 bits of the FNV-1a 32-bit hash of the stem's bytes.
// The empty stem gives the empty name.
std::string TypedImageNameOf(std::string_view fileName);

// FNV-1a, 32 bits (offset basis 0x811C9DC5, prime 0x01000193), of the bytes.
std::uint32_t Fnv1a32(std::string_view bytes);

// The result file's name for an image name: the name and ".DAT", cut to 20 characters.
std::string ResultFileNameOf(std::string_view imageName);

// True for the name of an image's result file as the window names it: ResultFileNameOf of the
// image name the file name gives (ImageNameOf), in any letter case: SUN.DAT, and a 20-character
// name such as HMI_IC_45S_201_E8B14, whose ".DAT" the cut took away.
bool IsResultFileName(std::string_view fileName);

// The sentence that refuses a result file where an image is wanted: "a result file, not an
// image; its image is NAME.VLS".
std::string ResultFileRefusal(std::string_view fileName);
