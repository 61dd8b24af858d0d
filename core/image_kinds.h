#pragma once

#include <optional>
#include <string_view>

// The kinds of image file the program reads, told by the extensions of their names: one table
// for the window's N, the import's names and the readers alike.

enum class ImageKind { Vls, Pcx, Fits, Jpeg2000, Tiff, Png, Jpeg, Pnm, WebP };

struct ImageExtension {
  std::string_view extension;  // in small letters; names match it in any letter case
  ImageKind kind;
};

// Every extension, the window's own formats first, then the imported ones in the order the N
// command looks for NAME with them.
inline constexpr ImageExtension kImageExtensions[] = {
    {".vls", ImageKind::Vls},       {".pcx", ImageKind::Pcx},       {".fits", ImageKind::Fits},
    {".fit", ImageKind::Fits},      {".fts", ImageKind::Fits},      {".fits.gz", ImageKind::Fits},
    {".fits.fz", ImageKind::Fits},  {".fz", ImageKind::Fits},       {".jp2", ImageKind::Jpeg2000},
    {".j2k", ImageKind::Jpeg2000},  {".tif", ImageKind::Tiff},      {".tiff", ImageKind::Tiff},
    {".png", ImageKind::Png},       {".jpg", ImageKind::Jpeg},      {".jpeg", ImageKind::Jpeg},
    {".pgm", ImageKind::Pnm},       {".ppm", ImageKind::Pnm},       {".webp", ImageKind::WebP},
};

// True for the formats the import brings into a store (all but .VLS and .PCX).
constexpr bool IsImportedKind(ImageKind kind) { return kind != ImageKind::Vls && kind != ImageKind::Pcx; }

// The longest extension of the table that the file name ends in (".fits.gz" rather than a
// shorter one it ends in), or nothing.
std::optional<ImageExtension> ImageExtensionOf(std::string_view fileName);
