#pragma once

#include <memory>
#include <string>

#include "image/fits/fits_file.h"
#include "image/sample_plane.h"
#include "image/sample_row_blocks.h"
#include "platform/outcome.h"

// Reads a FITS file (the name taken literally, never as CFITSIO's extended file name syntax)
// into the plane of the HDU chosen (fits_file.h). Every header of the file is checked by the
// FITS standard first (fits_cards.h, fits_hdu.h); a gzip-compressed file is inflated against
// its headers into memory first (fits_inflate.h). A plain image is read in the process by our
// own row reader (fits_plane_reader.h); a tile-compressed image by the CFITSIO reader module
// (reader_modules.h), which decompresses the tiles in a process of its own. Other compressed
// streams are refused. The plane's notes say what was left unread: the other images of the file, the
// other planes of a cube, the cards left out of the header.
Outcome<SamplePlane> ReadFitsFile(const std::string& path, const FitsHduChoice& choice);

// The image of a FITS file, plain or gzip-compressed but not tile-compressed, held open to be
// read a block of rows at a time, pass after pass (sample_row_blocks.h), its headers checked as
// ReadFitsFile checks them and its form (Form()) with the notes, HDU and header that
// ReadFitsFile's plane would have. A gzip stream is inflated once to check its headers (its data
// units are counted, not kept) and then again for each pass, from its start to the image's rows.
// Any other file, or one that ReadFitsFile would refuse, gives a reason, and ReadFitsFile is
// then the one to read it (and to say why it cannot).
Outcome<std::unique_ptr<SampleRowBlocks>> OpenFitsRowBlocks(const std::string& path, const FitsHduChoice& choice);
