#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/fits/fits_file.h"
#include "image/grey_image.h"
#include "image/grey_mapping.h"
#include "image/sample_plane.h"
#include "image/sample_row_blocks.h"
#include "image/store_fit.h"
#include "platform/outcome.h"

// Reading the image files of every supported kind: into their samples, a grey picture at full
// resolution, or the picture that the store is to hold. None of this touches the image store or
// ends the program, and it may run on several threads at
// once: every failure comes back as its reason, "FILE: reason".

struct ImportedImage {
  GreyImage grey;
  std::string description;  // the size read and the mapping used, one line's worth
  std::int64_t undefined = 0;         // how many of the picture's pixels are undefined (level 0)
  std::optional<SamplePlane> plane;  // the samples themselves, from ReadMeasuredImage only
};

// Reads any supported image file into its plane of samples, at full resolution: FITS (.fits
// .fit .fts .fits.gz .fits.fz .fz, or a file that starts as FITS, the first HDU that holds an image of two or more axes, tile-compressed
// ones too; turned so that its first row is at the bottom; see ReadFits), JPEG 2000, TIFF, PNG,
// JPEG, PGM/PPM and WebP (the kind is told by the contents), .VLS (its 512 x 510 store) and .PCX
// (decoded at its own size, palette applied as the window's import applies it). Colour becomes
// luminance 0.299 R + 0.587 G + 0.114 B; an alpha band is dropped.
// `hdu` chooses the HDU of a FITS file (fits_file.h); other formats have none to choose.
Outcome<SamplePlane> ReadSourceImage(const std::string& path, const FitsHduChoice& hdu = {});

// The plane of an image file that can be read a block of rows at a time (a plain FITS file,
// fits_file_reader.h), or nothing for any other file and for one that ReadSourceImage would
// refuse: ReadSourceImage then reads it whole, or says why it cannot.
std::unique_ptr<SampleRowBlocks> OpenImageRowBlocks(const std::string& path, const FitsHduChoice& hdu = {});

// The image file as grey levels under the mapping (MapToGrey), with a description of what was
// read and how it was mapped: "37 x 23 16-bit, levels 0..9 (finite min/max)". The plane is
// let go once it is mapped.
Outcome<ImportedImage> ReadGreyImage(const std::string& path, const GreyMapping& mapping, const FitsHduChoice& hdu = {});

// ReadGreyImage that keeps the plane beside the levels (ImportedImage::plane), for a caller that
// measures physical values or reads the FITS header.
Outcome<ImportedImage> ReadMeasuredImage(const std::string& path, const GreyMapping& mapping, const FitsHduChoice& hdu = {});

struct StoreImport {
  StoreImage store;
  std::string description;  // ReadGreyImage's; the store's own placement text is beside the store
  std::int64_t undefined = 0;
  std::vector<std::string> notes;  // the plane's (SamplePlane::notes)
};

// The image file brought into the store as FitToStore brings ReadGreyImage's picture, the same
// levels, mapped row by row as the store takes them: no grey picture of the full size is ever
// held, so the memory needed is the plane's and little more.
Outcome<StoreImport> ReadStoreImage(const std::string& path, const GreyMapping& mapping, const StorePlacement& placement,
                                    const FitsHduChoice& hdu = {});

// The image file that a name stands for in `directory`, found as the N command finds it:
// NAME.VLS, then NAME.PCX, then NAME with the import's extensions (FindImportFile). A path to an
// existing file (relative to `directory` unless absolute) is taken as it is; a word (no '.', no
// '/') that is a file is taken only when none of those exists. The answer is the
// path of the file, `directory` joined with the entry's real name; empty when nothing is found.
std::optional<std::string> FindImageFile(const std::string& directory, const std::string& nameOrPath);

// The entry NAME + one of the imported extensions of kImageExtensions (core/image_kinds.h) in
// `directory`, the first extension in their order
// that exists, names compared without regard to letter case (the exact spelling wins, otherwise
// the first in byte order). Answers the entry's real name, without the directory. A name holding
// '/', '*' or '?', or the empty name, finds nothing.
std::optional<std::string> FindImportFile(const std::string& directory, const std::string& name);
